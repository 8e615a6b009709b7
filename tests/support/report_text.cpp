#include "report_text.h"

#include <cstdio>

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

std::string row_line(int pid, const std::string& comm, long fds, long limit,
                     const std::string& trend) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%-6d %-20.20s %6ld %10ld  %s", pid, comm.c_str(), fds, limit,
                trend.c_str());
  return buf;
}
