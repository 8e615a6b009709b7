#include <cstdio>

#include "csv_common.h"
#include "trend_cache_file.h"

bool read_trend_cache_file(const std::string& path, std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return true;
}

// Windows cannot tell us who owns the file or whether it is a link here.
void write_trend_cache_file(const std::string& path, const std::string& text) {
  pv_make_parent_dirs(path);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}
