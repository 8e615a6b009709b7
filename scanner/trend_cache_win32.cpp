#include <cstdio>

#include "platform.h"
#include "trend_cache_file.h"

// The per-user folder for local data, so that users and their runs keep
// histories of their own.
std::string trend_cache_without_home() {
  const std::optional<std::string> local = pv_getenv("LOCALAPPDATA");
  if (!local || local->empty()) return "/tmp/quorvel.cache";
  return *local + "\\plendor\\quorvel.cache";
}

bool read_trend_cache_file(const std::string& path, std::string& text) {
  std::FILE* f = pv_fopen(path, "rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return true;
}
