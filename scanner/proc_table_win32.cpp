#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>

#include "handle_table.h"
#include "owners.h"
#include "proc_files.h"
#include "proc_table.h"

// The C runtime's directory functions, by path: under Wine the process table
// is the Linux one seen through drive Z:, and directory sizes carry no count.
// The handle table (handle_table_win32.cpp) stands in where there is none.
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

bool read_file_prefix(const char* path, size_t limit, std::string& text) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  text.resize(limit);
  text.resize(std::fread(&text[0], 1, limit, f));
  std::fclose(f);
  return true;
}

bool read_at_path(const char* root, int pid, const char* name, size_t limit, std::string& text) {
  char path[1100];
  std::snprintf(path, sizeof path, "%s/%d/%s", root, pid, name);
  return read_file_prefix(path, limit, text);
}

long long start_at(const char* root, int pid) {
  std::string text;
  long long start = -1;
  if (read_at_path(root, pid, "stat", kStatBytes, text)) parse_start_time(text, start);
  return start;
}

}  // namespace

bool is_handle_table(const char* root) { return std::strcmp(root, kHandleTable) == 0; }

const char* table_root(const char* proc_root, bool handles) {
  if (handles) return kHandleTable;
  DIR* dir = opendir(proc_root);
  if (!dir) return kHandleTable;
  closedir(dir);
  return proc_root;
}

const char kSystemProcTable[] = "/proc";

namespace {

// A process's files by path, or the handle table's names.
struct PathFiles {
  const char* root;
  void comm(Proc& row) { read_proc_comm(root, row); }
  void limits(Proc& row) { read_proc_limits(root, row); }
  std::string cmdline(int pid) { return read_proc_cmdline(root, pid); }
  std::string cgroup(int pid) { return read_cgroup(root, pid); }
};

// The rows of the process table at `root` (a folder, read through Wine's
// drive), in directory order.
bool list_table(const char* root, Scan& scan, std::string& error, bool start_times) {
  DIR* dir = opendir(root);
  if (!dir) {
    error = std::strerror(errno);
    return false;
  }
  while (dirent* e = readdir(dir)) {
    Proc row;
    if (!parse_pid(e->d_name, row.pid)) continue;
    // A directory Wine cannot open is gone or not ours: it cannot tell which.
    row.fds = fd_count(root, row.pid);
    if (row.fds < 0) continue;
    if (start_times) row.start = start_at(root, row.pid);
    scan.rows.push_back(row);
  }
  closedir(dir);
  char path[1100];
  std::snprintf(path, sizeof path, "%s/sys/fs/file-nr", root);
  std::string text;
  if (read_file_prefix(path, 256, text)) parse_file_nr(text, scan.files_allocated, scan.files_max);
  std::snprintf(path, sizeof path, "%s/uptime", root);
  if (read_file_prefix(path, 256, text)) parse_uptime(text, scan.uptime);
  return true;
}

}  // namespace

// Owners are refused in this build before any scan, and the table is read
// as it stands (through Wine's drive, or the system's handle table), one
// process after another.
bool scan_proc_table(const char* root, Scan& scan, std::string& error, const ScanReads& reads) {
  if (!(is_handle_table(root) ? scan_handle_table(scan, error) : list_table(root, scan, error, reads.start_times)))
    return false;
  PathFiles files{root};
  ProcessReads<PathFiles> process{reads, files};
  size_t kept = 0;
  for (Proc& row : scan.rows) {
    bool listed = false;
    std::string cgroup;
    const bool keep = process.keep(row, listed, cgroup);
    if (listed) scan.listed.push_back(row.pid);
    if (!keep) continue;
    if (reads.cgroups) {
      row.cgroup = static_cast<int>(scan.cgroups.size());
      scan.cgroups.push_back(cgroup);
    }
    scan.rows[kept++] = row;
  }
  scan.rows.resize(kept);
  return true;
}

long long read_proc_start(const char* root, int pid) { return start_at(root, pid); }

// Neither Wine's runtime nor the handle table shows mount options.
bool table_hides_processes(const char*) { return false; }

// Wine's drive and the handle table count every process they list.
bool is_kernel_thread(const char*, int) { return false; }

void read_proc_comm(const char* root, Proc& row) {
  if (is_handle_table(root)) return read_handle_comm(row);
  std::string text;
  if (read_at_path(root, row.pid, "comm", kCommBytes, text)) parse_comm(text, row);
}

// Windows has no per-process limit of handles: the handle table's rows keep
// a limit of 0.
void read_proc_limits(const char* root, Proc& row) {
  if (is_handle_table(root)) return;
  std::string text;
  if (read_at_path(root, row.pid, "limits", kLimitsBytes, text)) parse_limits(text, row);
}

void read_proc_details(const char* root, Proc& row) {
  read_proc_comm(root, row);
  read_proc_limits(root, row);
}

std::string read_proc_cmdline(const char* root, int pid) {
  std::string text;
  if (!read_at_path(root, pid, "cmdline", kCmdlineBytes, text)) text.clear();
  return text;
}

// Links are no links through drive Z: (the column is refused there).
std::string read_proc_exe(const char*, int) { return ""; }
