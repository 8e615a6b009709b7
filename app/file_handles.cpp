/*
 * Reads up to 256 bytes of the counters file and lets parse_file_nr pick the numbers; the count
 * starts at 0, which stands if the open fails.
 */
#include "file_handles.h"

#include <cstdio>

#include "proc_files.h"

std::vector<std::string> allocated_file_handles(const char* proc_root) {
  long long allocated = 0, max = 0;
  const std::string path = std::string(proc_root) + "/sys/fs/file-nr";
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[256];
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    parse_file_nr(std::string(buf, n), allocated, max);
  }
  return {std::to_string(allocated)};
}
