/*
 * Passes each request to the C library or the kernel with the bytes of names unchanged.
 */
#include <sys/stat.h>

#include <cstdlib>

#include "platform.h"

std::FILE* pv_fopen(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

// The process umask narrows 0777.
bool pv_mkdir(const std::string& dir) { return mkdir(dir.c_str(), 0777) == 0; }

bool pv_is_dir_separator(char c) { return c == '/'; }

std::optional<std::string> pv_getenv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

std::tm pv_gmtime(std::time_t t) {
  std::tm utc{};
  // gmtime_r fills the caller's struct rather than a static one shared between threads.
  gmtime_r(&t, &utc);
  return utc;
}
