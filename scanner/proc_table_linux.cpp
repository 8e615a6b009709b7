#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
int fd_count(int table, int pid, bool sizes_are_counts) {
  char rel[32];
  std::snprintf(rel, sizeof rel, "%d/fd", pid);
  struct stat st;
  if (fstatat(table, rel, &st, 0) != 0) return errno == ENOENT || errno == ESRCH ? kGone : kUnreadable;
  if (sizes_are_counts && st.st_size > 0) return static_cast<int>(st.st_size);
  int fd_dir = openat(table, rel, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_dir < 0) return errno == ENOENT || errno == ESRCH ? kGone : kUnreadable;
  if (sizes_are_counts) {
    close(fd_dir);
    return 0;
  }
  return count_entries(fd_dir);
}

// The effective user of a process. The kernel gives root the files of a
// process that is not dumpable (one that dropped root to its service user,
// or refused core dumps), "fd" among them, but leaves the process's own
// directory to its effective user, as ps reads it; -1 when it has gone.
int owner_of(int table, int pid) {
  char rel[16];
  std::snprintf(rel, sizeof rel, "%d", pid);
  struct stat st;
  return fstatat(table, rel, &st, 0) == 0 ? static_cast<int>(st.st_uid) : -1;
}

bool is_procfs(int table) {
  struct statfs fs;
  return fstatfs(table, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// Only the process file system counts: an ordinary directory reports its
// block size. Older kernels report 0 for every process, so ask once about
// our own descriptors, of which the open table is one.
bool sizes_are_counts(int table) {
  struct stat st;
  return is_procfs(table) && fstatat(table, "self/fd", &st, 0) == 0 && st.st_size > 0;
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

const char kSystemProcTable[] = "/proc";

bool scan_proc_table(const char* root, Scan& scan, std::string& error, bool owners) {
  DIR* dir = opendir(root);
  if (!dir) {
    error = std::strerror(errno);
    return false;
  }
  const int table = dirfd(dir);
  if (std::strcmp(root, kSystemProcTable) == 0 && !is_procfs(table)) {
    // A tmpfs or an empty folder over /proc would read as a system
    // without processes.
    error = "not the process file system";
    closedir(dir);
    return false;
  }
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
  std::vector<std::vector<Counted>> parts(threads), unreadable(threads);
  auto count_part = [&](size_t t) {
    for (size_t i = pids.size() * t / threads; i < pids.size() * (t + 1) / threads; ++i) {
      const int pid = pids[i];
      const int fds = fd_count(table, pid, counts);
      if (fds == kGone) continue;
      const int uid = owners ? owner_of(table, pid) : -1;
      (fds >= 0 ? parts : unreadable)[t].push_back({pid, fds, uid});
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
  auto rows_of = [](const std::vector<std::vector<Counted>>& counted, std::vector<Proc>& rows) {
    size_t total = 0;
    for (const std::vector<Counted>& part : counted) total += part.size();
    rows.reserve(total);
    for (const std::vector<Counted>& part : counted)
      for (const Counted& c : part) {
        Proc row;
        row.pid = c.pid;
        row.fds = c.fds < 0 ? 0 : c.fds;
        row.uid = c.uid;
        rows.push_back(row);
      }
  };
  rows_of(parts, scan.rows);
  rows_of(unreadable, scan.unreadable_rows);
  scan.unreadable = static_cast<int>(scan.unreadable_rows.size());
  std::string text;
  if (read_in(table, "sys/fs/file-nr", 256, text))
    parse_file_nr(text, scan.files_allocated, scan.files_max);
  closedir(dir);
  return true;
}

bool table_hides_processes(const char* root) {
  const int table = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (table < 0) return false;
  struct stat st;
  std::string mounts, status;
  const bool read = is_procfs(table) && fstat(table, &st) == 0 &&
                    read_in(table, "self/mountinfo", kMountinfoBytes, mounts) &&
                    read_in(table, "self/status", kStatusBytes, status);
  close(table);
  long exempt_gid = -1;
  if (!read || !parse_hidepid(mounts, major(st.st_dev), minor(st.st_dev), exempt_gid)) return false;
  // Tracing rights let one see every process whatever the mount says.
  if (parse_capability(status, "CapEff:", CAP_SYS_PTRACE)) return false;
  if (exempt_gid >= 0) {
    if (getegid() == static_cast<gid_t>(exempt_gid)) return false;
    gid_t groups[256];
    const int n = getgroups(256, groups);
    for (int i = 0; i < n; ++i)
      if (groups[i] == static_cast<gid_t>(exempt_gid)) return false;
  }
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

bool is_kernel_thread(const char* root, int pid) {
  char path[1100];
  std::snprintf(path, sizeof path, "%s/%d/stat", root, pid);
  std::string text;
  return read_in(AT_FDCWD, path, kStatBytes, text) && parse_kernel_thread(text);
}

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

std::string read_proc_cmdline(const char* root, int pid) {
  char path[1100];
  std::snprintf(path, sizeof path, "%s/%d/cmdline", root, pid);
  std::string text;
  if (!read_in(AT_FDCWD, path, kCmdlineBytes, text)) text.clear();
  return text;
}

std::string read_proc_exe(const char* root, int pid) {
  char path[1100], target[4096];
  std::snprintf(path, sizeof path, "%s/%d/exe", root, pid);
  const ssize_t n = readlink(path, target, sizeof target);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}
