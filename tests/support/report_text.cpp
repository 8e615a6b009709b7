/*
 * Splits report text into lines and builds the table rows a test expects, padding each field with
 * spaces so that whole lines compare as plain strings.
 */
#include "report_text.h"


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

static std::string left(std::string s, size_t width) {
  return s.size() < width ? s + std::string(width - s.size(), ' ') : s;
}

static std::string right(std::string s, size_t width) {
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

std::string row_line(int pid, const std::string& comm, long fds, long limit,
                     const std::string& trend) {
  // Only the name is cut; the padding helpers never shorten, so a seven-digit pid widens its
  // column and shifts the rest.
  return left(std::to_string(pid), 6) + " " + left(comm.substr(0, 20), 20) + " " +
         right(std::to_string(fds), 6) + " " + right(std::to_string(limit), 10) + "  " + trend;
}
