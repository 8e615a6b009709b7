/*
 * Formats printf-style text through a fixed buffer, cutting it at 8191 bytes, and passes a
 * result's output, joined error lines and exit code to pv_print.
 */
#include <cstdarg>
#include <cstdio>

#include "quorvel.h"
#include "std_output.h"

std::string fmt(const char* format, ...) {
  char buf[8192];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);  // NOLINT(clang-analyzer-valist.Uninitialized)
  va_end(ap);
  return n < 0 ? std::string() : std::string(buf);
}

int print_result(const Result& r) {
  std::string err;
  for (const std::string& line : r.err) err += line + "\n";
  return pv_print("quorvel", r.out, err, r.code);
}
