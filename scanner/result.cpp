#include <cstdarg>
#include <cstdio>

#include "quorvel.h"

std::string fmt(const char* format, ...) {
  char buf[8192];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);  // NOLINT(clang-analyzer-valist.Uninitialized)
  va_end(ap);
  return n < 0 ? std::string() : std::string(buf);
}

int print_result(const Result& r) {
  std::fwrite(r.out.data(), 1, r.out.size(), stdout);
  std::fflush(stdout);
  for (const std::string& line : r.err) std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  return r.code;
}
