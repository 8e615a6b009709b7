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
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <vector>

#include "cgroup_tree.h"
#include "proc_files.h"
#include "proc_table.h"
#include "scan_crew.h"
#include "usable_cpus.h"

namespace {

// A thread of the scan's own pays from this many processes on, where
// starting and joining it costs less than the calls it takes over
// (bench/README.md, "The threaded floor").
constexpr size_t kProcessesPerThread = 100;

// What fd_count gives for a process it could not count.
constexpr int kGone = -1;  // ended meanwhile
constexpr int kUnreadable = -2;  // not ours to look at
constexpr int kNoneOfOurs = -3;  // holds no descriptors, and is not ours to open: no row

// "PID/NAME" (or "PID" for an empty name) into `out`: the scan forms one
// or more of these per process, more cheaply than printf parses a format.
const char* pid_path(char (&out)[48], int pid, const char* name) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + pid % 10);
    pid /= 10;
  } while (pid > 0 && n < 11);
  char* p = out;
  while (n > 0) *p++ = digits[--n];
  if (*name) {
    *p++ = '/';
    for (const char* c = name; *c && p < out + sizeof out - 1; ++c) *p++ = *c;
  }
  *p = '\0';
  return out;
}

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

// Whether we may open every process's descriptor folder: the right to read
// any folder, held in the first user namespace, where every process's
// owner is ours to override.
bool opens_every_folder() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  const unsigned rights = 1u << CAP_DAC_READ_SEARCH | 1u << CAP_DAC_OVERRIDE;
  if ((data[0].effective & rights) == 0) return false;
  char ns[64];
  const ssize_t n = readlink("/proc/self/ns/user", ns, sizeof ns - 1);
  return n > 0 && std::string(ns, static_cast<size_t>(n)) == "user:[4026531837]";
}

// Whether the table's process ids are ours: its "self" is this process, so
// a system call about an id asks about the process the table lists.
bool ids_are_ours(int table) {
  char self[32];
  const ssize_t n = readlinkat(table, "self", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = '\0';
  int pid = 0;
  return parse_pid(self, pid) && pid == getpid();
}

// How a file ends: at the read that returns nothing, or, for a process's
// file the kernel writes whole at once (its comm, stat, limits, cgroup), at
// the first read that does not fill the buffer, which spares the scan a
// read per file.
enum class Ends { kAtZero, kAtShortRead };

// This thread's buffer for the files it reads, grown to the largest asked
// for and never cleared: one cleared for every file would be written over
// in full each time (64 KB for a command line of a few bytes).
char* scratch(size_t size) {
  thread_local std::unique_ptr<char[]> buffer;
  thread_local size_t capacity = 0;
  if (capacity < size) {
    buffer.reset(new char[size]);
    capacity = size;
  }
  return buffer.get();
}

// At most `limit` bytes of the file `name` in the directory `dir`, read
// through `buffer` (at least `limit` bytes; null: this thread's scratch);
// false when it cannot be opened or read.
bool read_in(int dir, const char* name, size_t limit, std::string& text, Ends ends = Ends::kAtZero,
             char* buffer = nullptr) {
  int fd = openat(dir, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  if (!buffer) buffer = scratch(limit);
  size_t got = 0;
  while (got < limit) {
    ssize_t n = read(fd, buffer + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
    if (ends == Ends::kAtShortRead && got < limit) break;
  }
  close(fd);
  text.assign(buffer, got);
  return true;
}

// The start time of a process, relative to the table; -1 unreadable.
long long start_in(int table, int pid, std::string& text, Ends ends, char* buffer = nullptr) {
  char rel[48];
  long long start = -1;
  if (read_in(table, pid_path(rel, pid, "stat"), kStatBytes, text, ends, buffer)) parse_start_time(text, start);
  return start;
}

// A process's start time as the scan before read it, known by the inode of
// its descriptor folder: a later process with the same id has a new one.
struct Known {
  int pid;
  unsigned long long inode;
  long long start;
};

// One process as a part of the scan keeps it: small, since every page a
// table of whole rows touches while it grows costs a fault, more than the
// counting itself.
struct Counted {
  int pid, fds, uid, limit, hard_limit;
  int name;  // offset of its name in the part's `names`; -1 not read
  int cgroup;  // index into the part's `cgroups`; -1 not read
  long long start;
};

// What one thread's share of the processes gave, and its buffers. The
// scan's own thread makes them large enough beforehand, so that a thread
// of the crew, which never allocates, gets no heap of its own (one more
// resident heap per thread) for a plain scan or a watch.
struct Part {
  std::vector<Counted> rows, unreadable;
  std::vector<int> listed;
  std::string names;  // the rows' names, each ended by a NUL byte
  std::vector<std::string> cgroups;
  std::vector<Known> learned;  // start times for the next scan
  std::string text;  // the file in hand
  std::unique_ptr<char[]> buffer;  // what it is read through
  size_t buffer_size = 0;

  void make_room(size_t processes, const ScanReads& reads) {
    rows.reserve(processes);
    unreadable.reserve(processes);
    const Selection* s = reads.selection;
    if (s) listed.reserve(s->pids.size());
    if (reads.names || (s && s->by_name)) names.reserve(processes * 24);
    if (reads.cgroups) cgroups.reserve(processes);
    if (reads.start_times) learned.reserve(processes);
    size_t file = kStatBytes;
    if (reads.limits) file = std::max(file, kLimitsBytes);
    if (reads.cgroups) file = std::max(file, kCgroupBytes);
    if (s && s->by_cmdline) file = std::max(file, kCmdlineBytes);
    text.reserve(file);
    if (buffer_size < file) {
      buffer.reset(new char[file]);
      buffer_size = file;
    }
  }
  void clear() {
    rows.clear();
    unreadable.clear();
    listed.clear();
    names.clear();
    cgroups.clear();
    learned.clear();
  }
};

// A process table held open between scans, with what its first scan
// learned of it, its threads and its parts' buffers: a watch's ticks and
// an endpoint's scrapes pay only for the processes.
struct Table {
  std::string root;
  DIR* dir = nullptr;
  int fd = -1;
  bool procfs = false;  // a process file system, whose folders stay what they are
  bool counts = false;  // its folder sizes are descriptor counts
  bool opens_all = false;  // we may open every process's descriptor folder
  bool ids_ours = false;  // a system call about one of its ids asks about that process
  Ends ends = Ends::kAtZero;  // how its processes' one-record files end
  uid_t euid = 0;
  size_t cpus = 0;  // 0: not asked yet
  std::vector<int> pids;
  std::vector<Part> parts;
  std::vector<Known> known;  // of the scan before, by id
  CgroupTree groups;  // with cgroups asked for, where the hierarchies tell them
  ScanCrew crew;

  ~Table() { close_dir(); }
  void close_dir() {
    if (dir) closedir(dir);
    dir = nullptr;
    known.clear();
  }
};

// Opens `root` into `t`, or keeps it open from the scan before: a process
// file system's listing starts anew on rewinding, while a folder of another
// kind is opened again, as a test may have made it anew.
bool open_table(Table& t, const char* root, std::string& error) {
  if (t.dir && t.procfs && t.root == root) {
    rewinddir(t.dir);
    return true;
  }
  t.close_dir();
  t.dir = opendir(root);
  if (!t.dir) {
    error = std::strerror(errno);
    return false;
  }
  t.root = root;
  t.fd = dirfd(t.dir);
  t.procfs = is_procfs(t.fd);
  if (t.root == kSystemProcTable && !t.procfs) {
    // A tmpfs or an empty folder over /proc would read as a system
    // without processes.
    error = "not the process file system";
    t.close_dir();
    return false;
  }
  t.counts = sizes_are_counts(t.fd);
  t.opens_all = t.counts && opens_every_folder();
  t.ids_ours = t.procfs && ids_are_ours(t.fd);
  t.ends = t.procfs ? Ends::kAtShortRead : Ends::kAtZero;
  t.euid = geteuid();
  return true;
}

// Since Linux 6.2 the size the kernel reports for /proc/PID/fd is its number
// of open descriptors, to any user and without opening it, so one fstatat
// replaces reading every entry. A size of 0 means no descriptors (kernel
// threads), but only one who may open the folder gets the process as a row
// of 0: where that is us (our own process, or the right to read any folder)
// the size alone tells; otherwise the open does, and a process that holds
// nothing and is not ours is left out. Without counts in the sizes, the
// entries are counted, and a folder we may not open is unreadable.
int fd_count(const Table& t, int pid, struct stat& st) {
  char rel[48];
  pid_path(rel, pid, "fd");
  if (fstatat(t.fd, rel, &st, 0) != 0) return errno == ENOENT || errno == ESRCH ? kGone : kUnreadable;
  if (t.counts && st.st_size > 0) return static_cast<int>(st.st_size);
  if (t.counts && (t.opens_all || st.st_uid == t.euid)) return 0;
  int fd_dir = openat(t.fd, rel, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_dir < 0) return errno == ENOENT || errno == ESRCH ? kGone : t.counts ? kNoneOfOurs : kUnreadable;
  if (t.counts) {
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
  char rel[48];
  struct stat st;
  return fstatat(table, pid_path(rel, pid, ""), &st, 0) == 0 ? static_cast<int>(st.st_uid) : -1;
}

// A limit as the "limits" file shows it: 0 for unlimited or beyond an int.
int limit_of(rlim_t value) {
  return value == RLIM_INFINITY || value == 0 || value > static_cast<rlim_t>(INT_MAX) ? 0 : static_cast<int>(value);
}

// Asking the kernel for a process's limits spares it formatting the whole
// table of them; it answers only about a process we may change (ours, or
// any as root), so for the others the table is read. False then.
bool limits_from_kernel(Proc& row) {
  rlimit lim;
  if (prlimit(row.pid, RLIMIT_NOFILE, nullptr, &lim) != 0) return false;
  row.limit = limit_of(lim.rlim_cur);
  row.hard_limit = limit_of(lim.rlim_max);
  return true;
}

// A process's files read relative to the open table, through the part's buffer.
struct TableFiles {
  const Table& t;
  std::string& text;
  char* buffer;

  void comm(Proc& row) {
    char rel[48];
    if (read_in(t.fd, pid_path(rel, row.pid, "comm"), kCommBytes, text, t.ends, buffer)) parse_comm(text, row);
  }
  void limits(Proc& row) {
    if (t.ids_ours && limits_from_kernel(row)) return;
    char rel[48];
    if (read_in(t.fd, pid_path(rel, row.pid, "limits"), kLimitsBytes, text, t.ends, buffer)) parse_limits(text, row);
  }
  std::string cmdline(int pid) {
    char rel[48];
    return read_in(t.fd, pid_path(rel, pid, "cmdline"), kCmdlineBytes, text, Ends::kAtZero, buffer) ? text : std::string();
  }
  std::string cgroup(int pid) {
    const auto listed = t.groups.of.find(pid);
    if (listed != t.groups.of.end()) return listed->second;
    char rel[48];
    return read_in(t.fd, pid_path(rel, pid, "cgroup"), kCgroupBytes, text, t.ends, buffer) ? parse_cgroup(text)
                                                                                   : std::string();
  }
};

Counted counted_of(const Proc& row) {
  return {row.pid, row.fds, row.uid, row.limit, row.hard_limit, -1, -1, row.start};
}

// The start time of a counted process: the one the scan before read where
// its descriptor folder is the same, else read now.
long long start_of(const Table& t, int pid, const struct stat& st, Part& part) {
  if (t.procfs) {
    const auto known = std::lower_bound(t.known.begin(), t.known.end(), pid,
                                        [](const Known& k, int id) { return k.pid < id; });
    if (known != t.known.end() && known->pid == pid && known->inode == st.st_ino) return known->start;
  }
  return start_in(t.fd, pid, part.text, t.ends, part.buffer.get());
}

// Counts and reads the processes pids[begin, end) into `part`.
void scan_part(const Table& t, const ScanReads& reads, size_t begin, size_t end, Part& part) {
  TableFiles files{t, part.text, part.buffer.get()};
  ProcessReads<TableFiles> process{reads, files};
  const Selection* s = reads.selection;
  for (size_t i = begin; i < end; ++i) {
    Proc row;
    row.pid = t.pids[i];
    struct stat st;
    const int fds = fd_count(t, row.pid, st);
    if (fds == kGone || fds == kNoneOfOurs) continue;
    if (reads.owners) row.uid = owner_of(t.fd, row.pid);
    if (fds == kUnreadable) {
      if (pid_listed(s, row.pid)) part.listed.push_back(row.pid);
      part.unreadable.push_back(counted_of(row));
      continue;
    }
    row.fds = fds;
    bool listed = false;
    std::string cgroup;
    const bool kept = process.keep(row, listed, cgroup);
    if (listed) part.listed.push_back(row.pid);
    if (!kept) continue;
    if (reads.start_times) {
      row.start = start_of(t, row.pid, st, part);
      if (t.procfs && row.start >= 0) part.learned.push_back({row.pid, st.st_ino, row.start});
    }
    Counted c = counted_of(row);
    if (reads.names || (s && s->by_name)) {
      c.name = static_cast<int>(part.names.size());
      part.names.append(row.comm).push_back('\0');
    }
    if (reads.cgroups) {
      c.cgroup = static_cast<int>(part.cgroups.size());
      part.cgroups.push_back(std::move(cgroup));
    }
    part.rows.push_back(c);
  }
}

// How many threads share `processes` on `cpus`: none beyond the first
// unless each has its fill of processes.
size_t scan_threads(size_t processes, size_t cpus) {
  return std::clamp<size_t>(processes / kProcessesPerThread, 1, std::max<size_t>(cpus, 1));
}

// The parts' records as the scan's rows, in directory order: each part's
// thread fills its own stretch of them, since filling thousands of rows of
// 300 bytes is most of what the scan does besides counting.
void gather(ScanCrew& crew, std::vector<Part>& parts, size_t used, Scan& scan) {
  std::vector<size_t> row_at(used + 1), unreadable_at(used + 1);
  for (size_t p = 0; p < used; ++p) {
    row_at[p + 1] = row_at[p] + parts[p].rows.size();
    unreadable_at[p + 1] = unreadable_at[p] + parts[p].unreadable.size();
  }
  std::vector<int> cgroup_base(used);
  for (size_t p = 0; p < used; ++p) {
    cgroup_base[p] = static_cast<int>(scan.cgroups.size());
    for (std::string& g : parts[p].cgroups) scan.cgroups.push_back(std::move(g));
    scan.listed.insert(scan.listed.end(), parts[p].listed.begin(), parts[p].listed.end());
  }
  scan.rows.resize(row_at[used]);
  scan.unreadable_rows.resize(unreadable_at[used]);
  auto fill = [](const Counted& c, const Part& part, int cgroup_base, Proc& row) {
    row.pid = c.pid;
    row.fds = c.fds < 0 ? 0 : c.fds;
    row.uid = c.uid;
    row.limit = c.limit;
    row.hard_limit = c.hard_limit;
    row.start = c.start;
    if (c.name >= 0) std::strncpy(row.comm, part.names.c_str() + c.name, sizeof row.comm - 1);  // parsed once, when read
    if (c.cgroup >= 0) row.cgroup = cgroup_base + c.cgroup;
  };
  crew.run(used, [&](size_t p) {
    const Part& part = parts[p];
    for (size_t i = 0; i < part.rows.size(); ++i) fill(part.rows[i], part, cgroup_base[p], scan.rows[row_at[p] + i]);
    for (size_t i = 0; i < part.unreadable.size(); ++i)
      fill(part.unreadable[i], part, cgroup_base[p], scan.unreadable_rows[unreadable_at[p] + i]);
  });
  scan.unreadable = static_cast<int>(scan.unreadable_rows.size());
}

// The table the scans keep between them; a scan that finds it taken (the
// window's sampler while the console runs) takes a table of its own.
std::mutex g_table_taken;
Table& g_table = *new Table;  // lives as long as the process: its threads wait idle until the end

bool scan_table(Table& t, const char* root, Scan& scan, std::string& error, const ScanReads& reads) {
  if (!open_table(t, root, error)) return false;
  t.pids.clear();
  while (dirent* e = readdir(t.dir)) {
    int pid;
    if (parse_pid(e->d_name, pid)) t.pids.push_back(pid);
  }
  // The kernel answers each fstatat on its own, so on a machine with
  // thousands of processes several threads share the table.
  size_t threads = reads.threads > 0 ? static_cast<size_t>(reads.threads) : 1;
  if (reads.threads <= 0 && t.pids.size() >= 2 * kProcessesPerThread) {
    if (t.cpus == 0) t.cpus = usable_cpus();
    threads = scan_threads(t.pids.size(), t.cpus);
  }
  // Our own table's groups come from the hierarchies, where they can.
  if (!(reads.cgroups && t.ids_ours && read_cgroup_tree(t.groups))) t.groups.of.clear();
  if (t.parts.size() < threads) t.parts.resize(threads);
  for (size_t p = 0; p < threads; ++p) {
    t.parts[p].clear();
    t.parts[p].make_room(t.pids.size() / threads + 1, reads);
  }
  t.crew.run(threads, [&](size_t p) {
    scan_part(t, reads, t.pids.size() * p / threads, t.pids.size() * (p + 1) / threads, t.parts[p]);
  });
  gather(t.crew, t.parts, threads, scan);
  if (reads.start_times && t.procfs) {
    t.known.clear();
    for (size_t p = 0; p < threads; ++p)
      t.known.insert(t.known.end(), t.parts[p].learned.begin(), t.parts[p].learned.end());
    if (!std::is_sorted(t.known.begin(), t.known.end(), [](const Known& a, const Known& b) { return a.pid < b.pid; }))
      std::sort(t.known.begin(), t.known.end(), [](const Known& a, const Known& b) { return a.pid < b.pid; });
  }
  std::string& text = t.parts[0].text;
  if (read_in(t.fd, "sys/fs/file-nr", 256, text)) parse_file_nr(text, scan.files_allocated, scan.files_max);
  if (read_in(t.fd, "uptime", 256, text)) parse_uptime(text, scan.uptime);
  if (!t.procfs) t.close_dir();
  return true;
}

}  // namespace

// Linux has no handle table: "--handles" is refused before any scan.
bool is_handle_table(const char*) { return false; }
const char* table_root(const char* proc_root, bool) { return proc_root; }

const char kSystemProcTable[] = "/proc";

bool scan_proc_table(const char* root, Scan& scan, std::string& error, const ScanReads& reads) {
  // A child forked after the first scan has none of its threads.
  static const pid_t kept_by = getpid();
  std::unique_lock<std::mutex> taken(g_table_taken, std::try_to_lock);
  if (taken.owns_lock() && getpid() == kept_by) return scan_table(g_table, root, scan, error, reads);
  Table own;
  return scan_table(own, root, scan, error, reads);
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

long long read_proc_start(const char* root, int pid) {
  DIR* dir = opendir(root);
  if (!dir) return -1;
  std::string text;
  const long long start = start_in(dirfd(dir), pid, text, Ends::kAtZero);
  closedir(dir);
  return start;
}

bool is_kernel_thread(const char* root, int pid) {
  char path[1100];
  std::snprintf(path, sizeof path, "%s/%d/stat", root, pid);
  std::string text;
  return read_in(AT_FDCWD, path, kStatBytes, text) && parse_kernel_thread(text);
}

void read_proc_comm(const char* root, Proc& row) { read_one(root, row, "comm", kCommBytes, parse_comm); }

namespace {

// Whether `root` is the system's table of our own ids, which the kernel may
// be asked about by id (checked once).
bool ids_ours_at(const char* root) {
  if (std::strcmp(root, kSystemProcTable) != 0) return false;
  static const bool ours = [] {
    const int table = open(kSystemProcTable, O_PATH | O_DIRECTORY | O_CLOEXEC);
    const bool yes = table >= 0 && ids_are_ours(table);
    if (table >= 0) close(table);
    return yes;
  }();
  return ours;
}

}  // namespace

void read_proc_limits(const char* root, Proc& row) {
  if (!(ids_ours_at(root) && limits_from_kernel(row))) read_one(root, row, "limits", kLimitsBytes, parse_limits);
}

// Both files come through one directory descriptor, so they belong to the
// same process even if its id is reused meanwhile; where the kernel is asked
// for the limits instead, the id names the process of the same moment.
void read_proc_details(const char* root, Proc& row) {
  char path[1100];
  std::snprintf(path, sizeof path, "%s/%d", root, row.pid);
  int dir = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  std::string text;
  if (read_in(dir, "comm", kCommBytes, text)) parse_comm(text, row);
  if (!(ids_ours_at(root) && limits_from_kernel(row)) && read_in(dir, "limits", kLimitsBytes, text))
    parse_limits(text, row);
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
