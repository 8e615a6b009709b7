// Reading the process table. The scan costs one fstatat per process where
// the kernel reports the count as the size of /proc/PID/fd, and a directory
// open and read per process where it does not; what an option needs of
// every process is read in the same pass (scan_reads.h), names and limits
// otherwise afterwards, only for the rows a report shows.
// One implementation per platform: proc_table_linux.cpp, proc_table_win32.cpp.
#pragma once

#include <string>
#include <vector>

#include "columns.h"
#include "fd_kinds.h"
#include "quorvel.h"
#include "scan_reads.h"

// One scan of a process table: a row (pid and fds) for every process whose
// descriptors could be counted, in directory order, and what the system
// says of all of them.
struct Scan {
  std::vector<Proc> rows;
  int unreadable = 0;  // processes still there whose count could not be read; in no row
  std::vector<Proc> unreadable_rows;  // those processes: pid, and owner when asked for
  std::vector<int> listed;  // the processes "-p" asked for that the table has, rows or unreadable
  std::vector<std::string> cgroups;  // the rows' cgroups (Proc::cgroup), when asked for
  // 64 bits on every platform: the maximum is 2^63-1 on a 64-bit kernel.
  long long files_allocated = -1;  // "sys/fs/file-nr" of the table: allocated handles; -1 unreadable
  long long files_max = -1;  // and the system's maximum; -1 unreadable
  std::string time;  // when the run began the scan, UTC "%Y-%m-%dT%H:%M:%SZ"
  double started = 0;  // the same moment in seconds since the Unix epoch
  double uptime = -1;  // the table's "uptime" at the scan: the time base of rates; -1 unreadable
  double since = -1;  // seconds since the scan the trend compares with; -1 none or unknown
  double duration = 0;  // seconds the scan and the shown rows' details took
  std::vector<RowKinds> kinds;  // with "--types": of each shown row, in order
  ChosenColumns columns;  // with "-o": the table's columns and what the shown rows read for them
};

// The root that names the system's handle table rather than a folder (the
// Windows build); no folder can have the name, as Windows refuses "<" and ">".
inline constexpr char kHandleTable[] = "<handle table>";
bool is_handle_table(const char* root);

// The process table a run scans: `proc_root`, or where the platform has
// one the handle table, when `handles` asks for it or no process table is
// found at `proc_root` (Windows itself).
const char* table_root(const char* proc_root, bool handles);

// The system's own process table, which must be the process file system;
// a table elsewhere (a copy, a test's fixture) is read as it stands.
extern const char kSystemProcTable[];

// Scans the process table at `root`, reading of every process what `reads`
// asks for and keeping the rows its selection admits. False with the
// reason when `root` itself cannot be opened, or is the system's table but
// no process file system (a tmpfs or an empty folder mounted over it).
// Scans one after another keep the table open, their threads and their
// buffers (a watch, an endpoint).
bool scan_proc_table(const char* root, Scan& scan, std::string& error, const ScanReads& reads = {});

// The start time of process `pid` below `root`; -1 when it cannot be read.
long long read_proc_start(const char* root, int pid);

// Whether the table at `root` leaves other users' processes out for us:
// mounted with "hidepid", and we are neither in its exempt group nor
// allowed to trace any process.
bool table_hides_processes(const char* root);

// Whether process `pid` below `root` is a kernel thread, which holds no
// descriptors of its own.
bool is_kernel_thread(const char* root, int pid);

// Fills `comm` alone (a filter or an order by name), or the limits alone
// (an order by headroom).
void read_proc_comm(const char* root, Proc& row);
void read_proc_limits(const char* root, Proc& row);

// Fills `comm` and `limit` of `row` from the process's files; a file that
// cannot be read leaves the field empty or 0.
void read_proc_details(const char* root, Proc& row);

// The raw "cmdline" of process `pid` (arguments ended by NUL bytes), at
// most kCmdlineBytes; empty when unreadable or a kernel thread's.
std::string read_proc_cmdline(const char* root, int pid);

// Where "exe" points; empty when it cannot be read.
std::string read_proc_exe(const char* root, int pid);
