#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "proc_files.h"
#include "proc_table.h"

namespace {

// The scan is split across at most kMaxThreads threads from kThreadedFrom
// processes on (figures in bench/README.md).
constexpr size_t kThreadedFrom = 1000;
constexpr size_t kMaxThreads = 8;

// What fd_count gives for a process it could not count.
constexpr int kGone = -1;  // ended meanwhile
constexpr int kUnreadable = -2;  // not ours to look at

// Entries of an open descriptor directory whose name does not begin with ".".
int count_entries(int fd_dir) {
  DIR* dir = fdopendir(fd_dir);
  if (!dir) {
    close(fd_dir);
    return kUnreadable;
  }
  int n = 0;
  while (dirent* e = readdir(dir))
    if (e->d_name[0] != '.') ++n;
  closedir(dir);
  return n;
}

// Since Linux 6.2 the size the kernel reports for /proc/PID/fd is its number
// of open descriptors, to any user and without opening it, so one fstatat
// replaces reading every entry. A size of 0 is no answer by itself (older
// kernels, other file systems, a process without descriptors): only one
// who may open the directory learns the count, and where the kernel counts
// the 0 is then believed (kernel threads); anyone else finds the process
// unreadable, never empty.
int fd_count(int table, Proc& row, bool sizes_are_counts) {
  char rel[32];
  std::snprintf(rel, sizeof rel, "%d/fd", row.pid);
  struct stat st;
  if (fstatat(table, rel, &st, 0) != 0) return errno == ENOENT || errno == ESRCH ? kGone : kUnreadable;
  row.uid = static_cast<int>(st.st_uid);
  if (sizes_are_counts && st.st_size > 0) return static_cast<int>(st.st_size);
  int fd_dir = openat(table, rel, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_dir < 0) return errno == ENOENT || errno == ESRCH ? kGone : kUnreadable;
  if (sizes_are_counts) {
    close(fd_dir);
    return 0;
  }
  return count_entries(fd_dir);
}

// Only the process file system counts: an ordinary directory reports its
// block size. Older kernels report 0 for every process, so ask once about
// our own descriptors, of which the open table is one.
bool sizes_are_counts(int table) {
  struct statfs fs;
  if (fstatfs(table, &fs) != 0 || fs.f_type != PROC_SUPER_MAGIC) return false;
  struct stat st;
  return fstatat(table, "self/fd", &st, 0) == 0 && st.st_size > 0;
}

// At most `limit` bytes of the file `name` in the directory `dir`; false
// when it cannot be opened or read.
bool read_in(int dir, const char* name, size_t limit, std::string& text) {
  int fd = openat(dir, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  text.resize(limit);
  size_t got = 0;
  while (got < limit) {
    ssize_t n = read(fd, &text[got], limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  text.resize(got);
  return true;
}

}  // namespace

// Linux has no handle table: "--handles" is refused before any scan.
bool is_handle_table(const char*) { return false; }
const char* table_root(const char* proc_root, bool) { return proc_root; }

bool scan_proc_table(const char* root, Scan& scan, std::string& error) {
  DIR* dir = opendir(root);
  if (!dir) {
    error = std::strerror(errno);
    return false;
  }
  const int table = dirfd(dir);
  const bool counts = sizes_are_counts(table);
  // Counted into small records first: every page a table of whole rows
  // touches while it grows costs a fault, more than the counting itself.
  struct Counted {
    int pid, fds, uid;
  };
  std::vector<int> pids;
  pids.reserve(1024);
  while (dirent* e = readdir(dir)) {
    int pid;
    if (parse_pid(e->d_name, pid)) pids.push_back(pid);
  }
  // The kernel answers each fstatat on its own, so on a machine with
  // thousands of processes several threads share the table; below that,
  // starting them costs more than they save.
  const size_t threads =
      pids.size() < kThreadedFrom ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxThreads);
  std::vector<std::vector<Counted>> parts(threads);
  std::vector<int> unreadable(threads);
  auto count_part = [&](size_t t) {
    for (size_t i = pids.size() * t / threads; i < pids.size() * (t + 1) / threads; ++i) {
      Proc row;
      row.pid = pids[i];
      row.fds = fd_count(table, row, counts);
      if (row.fds >= 0)
        parts[t].push_back({row.pid, row.fds, row.uid});
      else if (row.fds == kUnreadable)
        ++unreadable[t];
    }
  };
  std::vector<std::thread> workers;
  std::vector<size_t> ours = {0};  // the parts this thread counts itself
  for (size_t t = 1; t < threads; ++t) {
    // std::thread reports a thread it cannot start only by throwing; such a
    // part is simply counted here.
    try {
      workers.emplace_back(count_part, t);
    } catch (const std::system_error&) {
      ours.push_back(t);
    }
  }
  for (size_t t : ours) count_part(t);
  for (std::thread& w : workers) w.join();
  std::vector<Counted> found;
  for (size_t t = 0; t < threads; ++t) {
    found.insert(found.end(), parts[t].begin(), parts[t].end());
    scan.unreadable += unreadable[t];
  }
  scan.rows.reserve(found.size());
  for (const Counted& c : found) {
    Proc row;
    row.pid = c.pid;
    row.fds = c.fds;
    row.uid = c.uid;
    scan.rows.push_back(row);
  }
  std::string text;
  if (read_in(table, "sys/fs/file-nr", 256, text))
    parse_file_nr(text, scan.files_allocated, scan.files_max);
  closedir(dir);
  return true;
}

namespace {

// One file alone is opened by its path: an open less per process, which
// counts when every process is read.
void read_one(const char* root, Proc& row, const char* name, size_t limit,
              void (*parse)(const std::string&, Proc&)) {
  char path[1100];
  std::snprintf(path, sizeof path, "%s/%d/%s", root, row.pid, name);
  std::string text;
  if (read_in(AT_FDCWD, path, limit, text)) parse(text, row);
}

}  // namespace

void read_proc_comm(const char* root, Proc& row) { read_one(root, row, "comm", kCommBytes, parse_comm); }

void read_proc_limits(const char* root, Proc& row) { read_one(root, row, "limits", kLimitsBytes, parse_limits); }

// Both files come through one directory descriptor, so they belong to the
// same process even if its id is reused meanwhile.
void read_proc_details(const char* root, Proc& row) {
  char path[1100];
  std::snprintf(path, sizeof path, "%s/%d", root, row.pid);
  int dir = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  std::string text;
  if (read_in(dir, "comm", kCommBytes, text)) parse_comm(text, row);
  if (read_in(dir, "limits", kLimitsBytes, text)) parse_limits(text, row);
  close(dir);
}
