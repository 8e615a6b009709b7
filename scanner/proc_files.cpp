#include "proc_files.h"

#include <climits>
#include <cstdlib>
#include <cstring>

void parse_comm(const std::string& text, Proc& row) {
  size_t n = text.find('\n');
  if (n == std::string::npos) n = text.size();
  if (n > sizeof row.comm - 1) n = sizeof row.comm - 1;
  std::memcpy(row.comm, text.data(), n);
  row.comm[n] = '\0';  // a NUL inside ends the name there, as it would in C
}

int parse_soft_limit(const std::string& text) {
  static const char kName[] = "Max open files";
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, sizeof kName - 1, kName) == 0) {
      const std::string line = text.substr(start + sizeof kName - 1, end - start - (sizeof kName - 1));
      const char* p = line.c_str();
      while (*p == ' ' || *p == '\t') ++p;
      char* after = nullptr;
      const long long limit = std::strtoll(p, &after, 10);
      if (after == p || limit <= 0 || limit > INT_MAX) return 0;
      return static_cast<int>(limit);
    }
    start = end + 1;
  }
  return 0;
}

bool parse_pid(const char* name, int& pid) {
  long long value = 0;
  if (!*name) return false;
  for (const char* p = name; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    if (value > INT_MAX) return false;
  }
  if (value == 0) return false;
  pid = static_cast<int>(value);
  return true;
}
