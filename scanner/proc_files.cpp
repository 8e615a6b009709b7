#include "proc_files.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <vector>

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

namespace {

// The fields of one line, parted by blanks.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  for (size_t at = 0; at < line.size();) {
    const size_t start = line.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    const size_t end = std::min(line.find(' ', start), line.size());
    fields.push_back(line.substr(start, end - start));
    at = end;
  }
  return fields;
}

}  // namespace

bool parse_hidepid(const std::string& mountinfo, unsigned major, unsigned minor, long& exempt_gid) {
  const std::string device = std::to_string(major) + ":" + std::to_string(minor);
  bool hides = false;
  exempt_gid = -1;
  for (size_t start = 0; start < mountinfo.size();) {
    const size_t end = std::min(mountinfo.find('\n', start), mountinfo.size());
    const std::vector<std::string> f = fields_of(mountinfo.substr(start, end - start));
    start = end + 1;
    // ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [TAGS...] - TYPE SOURCE SUPER
    const auto dash = std::find(f.begin(), f.end(), "-");
    if (f.size() < 3 || f[2] != device || f.end() - dash < 4 || dash[1] != "proc") continue;
    hides = false;  // a later mount of the same device tells its options anew
    exempt_gid = -1;
    const std::string super = "," + dash[3] + ",";
    const size_t hidepid = super.find(",hidepid=");
    if (hidepid != std::string::npos) {
      const std::string value = super.substr(hidepid + 9, super.find(',', hidepid + 1) - hidepid - 9);
      hides = value != "0" && value != "off";
    }
    const size_t gid = super.find(",gid=");
    if (gid != std::string::npos) exempt_gid = std::strtol(super.c_str() + gid + 5, nullptr, 10);
  }
  return hides;
}

bool parse_capability(const std::string& status, const char* key, int bit) {
  const std::string line_key = std::string("\n") + key;
  const std::string text = "\n" + status;
  const size_t at = text.find(line_key);
  if (at == std::string::npos) return false;
  const unsigned long long mask = std::strtoull(text.c_str() + at + line_key.size(), nullptr, 16);
  return bit >= 0 && bit < 64 && (mask >> bit & 1) != 0;
}

bool parse_kernel_thread(const std::string& stat) {
  constexpr unsigned long kKernelThread = 0x00200000;  // PF_KTHREAD
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return false;
  // After the name: state, ppid, pgrp, session, tty, tpgid, then the flags.
  const std::vector<std::string> f = fields_of(stat.substr(name_end + 1));
  if (f.size() < 7) return false;
  return (std::strtoul(f[6].c_str(), nullptr, 10) & kKernelThread) != 0;
}

std::vector<CgroupLine> cgroup_lines(const std::string& text) {
  std::vector<CgroupLine> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    CgroupLine l;
    l.controllers = line.substr(first + 1, second - first - 1);
    l.path = line.substr(second + 1);
    l.hierarchy = l.controllers == "name=systemd" ? CgroupHierarchy::kSystemd
                  : !l.controllers.empty()        ? CgroupHierarchy::kController
                  : line.compare(0, first, "0") == 0 ? CgroupHierarchy::kUnified
                                                     : CgroupHierarchy::kOther;
    lines.push_back(std::move(l));
  }
  return lines;
}

// On a unified host the "0::" line is the group; on a hybrid one it stays
// "/" while systemd keeps its units in the "name=systemd" hierarchy; a host
// of the first cgroup version has only controllers' hierarchies, of which
// the first names the group.
std::string parse_cgroup(const std::string& text) {
  std::string unified, systemd, controller;
  for (const CgroupLine& l : cgroup_lines(text)) {
    if (l.hierarchy == CgroupHierarchy::kUnified)
      unified = l.path;
    else if (l.hierarchy == CgroupHierarchy::kSystemd)
      systemd = l.path;
    else if (l.hierarchy == CgroupHierarchy::kController && controller.empty())
      controller = l.path;
  }
  if (!unified.empty() && unified != "/") return unified;
  if (!systemd.empty()) return systemd;
  return controller.empty() ? unified : controller;
}
