#include "std_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The reason of the first failure, or 0 when the text and the flush went out.
int write_stream(std::FILE* f, const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0)
    return errno ? errno : EIO;
  return 0;
}

}  // namespace

int pv_print(const char* program, const std::string& out, const std::string& err, int code) {
  const int out_errno = write_stream(stdout, out);
  std::string complaints = err;
  if (out_errno)
    complaints += std::string(program) + ": error: writing standard output: " +
                  std::strerror(out_errno) + "\n";
  const int err_errno = write_stream(stderr, complaints);
  return code == 0 && (out_errno || err_errno) ? 1 : code;
}
