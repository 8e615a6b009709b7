#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>

#include "proc_files.h"
#include "proc_table.h"

// The C runtime's directory functions, by path: under Wine the process table
// is the Linux one seen through drive Z:, and directory sizes carry no count.
namespace {

// Entries of a descriptor directory whose name does not begin with ".";
// -1 when it cannot be opened.
int fd_count(const char* root, int pid) {
  char path[1100];
  std::snprintf(path, sizeof path, "%s/%d/fd", root, pid);
  DIR* dir = opendir(path);
  if (!dir) return -1;
  int n = 0;
  while (dirent* e = readdir(dir))
    if (e->d_name[0] != '.') ++n;
  closedir(dir);
  return n;
}

bool read_at_path(const char* root, int pid, const char* name, size_t limit, std::string& text) {
  char path[1100];
  std::snprintf(path, sizeof path, "%s/%d/%s", root, pid, name);
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  text.resize(limit);
  text.resize(std::fread(&text[0], 1, limit, f));
  std::fclose(f);
  return true;
}

}  // namespace

bool scan_proc_table(const char* root, std::vector<Proc>& rows, std::string& error) {
  DIR* dir = opendir(root);
  if (!dir) {
    error = std::strerror(errno);
    return false;
  }
  while (dirent* e = readdir(dir)) {
    Proc row;
    if (!parse_pid(e->d_name, row.pid)) continue;
    row.fds = fd_count(root, row.pid);
    if (row.fds >= 0) rows.push_back(row);  // else gone, or not ours to look at
  }
  closedir(dir);
  return true;
}

void read_proc_details(const char* root, Proc& row) {
  std::string text;
  if (read_at_path(root, row.pid, "comm", kCommBytes, text)) parse_comm(text, row);
  if (read_at_path(root, row.pid, "limits", kLimitsBytes, text)) row.limit = parse_soft_limit(text);
}
