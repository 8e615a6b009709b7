#include "proc_table.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>

#ifdef __linux__
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

namespace {

// Entries of an open descriptor directory whose name does not begin with ".".
int count_entries(DIR* dir) {
  int n = 0;
  while (dirent* e = readdir(dir))
    if (e->d_name[0] != '.') ++n;
  closedir(dir);
  return n;
}

// The first line of "comm", at most 255 characters, without its newline.
void read_comm(FILE* f, Proc& row) {
  if (!f) return;
  if (std::fgets(row.comm, sizeof row.comm, f)) {
    size_t len = std::strlen(row.comm);
    if (len > 0 && row.comm[len - 1] == '\n') row.comm[len - 1] = '\0';
  } else {
    row.comm[0] = '\0';
  }
  std::fclose(f);
}

// The soft limit of the "Max open files" line of "limits"; "unlimited" or a
// missing line leaves 0.
void read_limit(FILE* f, Proc& row) {
  if (!f) return;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "Max open files", 14) != 0) continue;
    long limit = 0;
    if (std::sscanf(line, "Max open files %ld", &limit) == 1) row.limit = static_cast<int>(limit);
    break;
  }
  std::fclose(f);
}

struct Table {
  const char* root;
  DIR* dir;
  bool sizes_are_counts;  // the size of a descriptor directory is its count
};

#ifdef __linux__

// Since Linux 6.2 the size of an opened /proc/PID/fd is its number of open
// descriptors, so one fstat replaces reading every entry.
int fd_count(const Table& t, int pid) {
  char rel[32];
  std::snprintf(rel, sizeof rel, "%d/fd", pid);
  int fd_dir = openat(dirfd(t.dir), rel, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_dir < 0) return -1;
  struct stat st;
  if (t.sizes_are_counts && fstat(fd_dir, &st) == 0) {
    close(fd_dir);
    return static_cast<int>(st.st_size);
  }
  DIR* dir = fdopendir(fd_dir);
  if (!dir) {
    close(fd_dir);
    return -1;
  }
  return count_entries(dir);
}

// Only the process file system counts: an ordinary directory reports its
// block size. Older kernels report 0 for every process, so ask once about
// our own descriptors, of which the probe itself is one: a size of 0 is then
// believed for kernel threads and other processes without descriptors.
bool sizes_are_counts(DIR* dir) {
  struct statfs fs;
  if (fstatfs(dirfd(dir), &fs) != 0 || fs.f_type != PROC_SUPER_MAGIC) return false;
  int self = openat(dirfd(dir), "self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (self < 0) return false;
  struct stat st;
  bool counts = fstat(self, &st) == 0 && st.st_size > 0;
  close(self);
  return counts;
}

FILE* open_in(int dir, const char* name) {
  int fd = openat(dir, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "r");
  if (!f) close(fd);
  return f;
}

#else  // Windows: the C runtime's directory functions, by path

int fd_count(const Table& t, int pid) {
  char path[1100];
  std::snprintf(path, sizeof path, "%s/%d/fd", t.root, pid);
  DIR* dir = opendir(path);
  return dir ? count_entries(dir) : -1;
}

bool sizes_are_counts(DIR*) { return false; }

FILE* open_at_path(const char* root, int pid, const char* name) {
  char path[1100];
  std::snprintf(path, sizeof path, "%s/%d/%s", root, pid, name);
  return std::fopen(path, "r");
}

#endif

}  // namespace

bool scan_proc_table(const char* root, std::vector<Proc>& rows, std::string& error) {
  Table t{root, opendir(root), false};
  if (!t.dir) {
    error = std::strerror(errno);
    return false;
  }
  t.sizes_are_counts = sizes_are_counts(t.dir);
  while (dirent* e = readdir(t.dir)) {
    if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
    Proc row;
    row.pid = static_cast<int>(std::strtol(e->d_name, nullptr, 10));
    row.fds = fd_count(t, row.pid);
    if (row.fds >= 0) rows.push_back(row);  // else gone, or not ours to look at
  }
  closedir(t.dir);
  return true;
}

#ifdef __linux__

// Both files come through one directory descriptor, so they belong to the
// same process even if its id is reused meanwhile.
void read_proc_details(const char* root, Proc& row) {
  char path[1100];
  std::snprintf(path, sizeof path, "%s/%d", root, row.pid);
  int dir = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  read_comm(open_in(dir, "comm"), row);
  read_limit(open_in(dir, "limits"), row);
  close(dir);
}

#else

void read_proc_details(const char* root, Proc& row) {
  read_comm(open_at_path(root, row.pid, "comm"), row);
  read_limit(open_at_path(root, row.pid, "limits"), row);
}

#endif
