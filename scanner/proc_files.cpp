#include "proc_files.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The kernel ends the name with one line feed; a line feed before that is
// part of the name (its owner may set any bytes) and is shown like any
// other control byte.
void parse_comm(const std::string& text, Proc& row) {
  size_t n = text.size();
  if (n > 0 && text[n - 1] == '\n') --n;
  if (n > sizeof row.comm - 1) n = sizeof row.comm - 1;
  std::memcpy(row.comm, text.data(), n);
  row.comm[n] = '\0';  // a NUL inside ends the name there, as it would in C
}

// One limit's value at `p`, after blanks; the end of the number in `after`.
static int limit_value(const char* p, const char*& after) {
  while (*p == ' ' || *p == '\t') ++p;
  char* end = nullptr;
  const long long limit = std::strtoll(p, &end, 10);
  if (end == p) {
    // "unlimited", or whatever else stands there: skip the word.
    while (*p && *p != ' ' && *p != '\t') ++p;
    after = p;
    return 0;
  }
  after = end;
  return limit <= 0 || limit > INT_MAX ? 0 : static_cast<int>(limit);
}

void parse_limits(const std::string& text, Proc& row) {
  static const char kName[] = "Max open files";
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, sizeof kName - 1, kName) == 0) {
      const std::string line =
          text.substr(start + sizeof kName - 1, end - start - (sizeof kName - 1));
      // Only blanks may part the name from the soft limit ("Max open filesystems" is no match).
      if (!line.empty() && line[0] != ' ' && line[0] != '\t') return;
      const char* p = line.c_str();
      row.limit = limit_value(p, p);
      row.hard_limit = limit_value(p, p);
      return;
    }
    start = end + 1;
  }
}

bool parse_file_nr(const std::string& text, long long& allocated, long long& max) {
  long long a = 0, unused = 0, m = 0;
  if (std::sscanf(text.c_str(), "%lld %lld %lld", &a, &unused, &m) != 3) return false;
  allocated = a;
  max = m;
  return true;
}

bool parse_start_time(const std::string& text, long long& start) {
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  // Field 3 (the state) follows the name; field 22 is 19 fields after it.
  const char* p = text.c_str() + close + 1;
  for (int field = 3; field < 22; ++field) {
    while (*p == ' ') ++p;
    if (!*p || *p == '\n') return false;
    while (*p && *p != ' ' && *p != '\n') ++p;
  }
  while (*p == ' ') ++p;
  if (*p < '0' || *p > '9') return false;
  char* end = nullptr;
  const long long value = std::strtoll(p, &end, 10);
  if (*end != ' ' && *end != '\n' && *end != '\0') return false;
  start = value;
  return true;
}

bool parse_uptime(const std::string& text, double& seconds) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !(value >= 0) || value > 1e12) return false;
  seconds = value;
  return true;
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
