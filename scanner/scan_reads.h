// What a scan reads of each process beside its count, and which processes
// it keeps: asked of every process inside the scan's pass (on its threads
// on Linux), so that an option needing a file of every process pays for it
// where the count is paid, not in a second pass one process after another.
#pragma once

#include <string>
#include <vector>

#include "comm_pattern.h"
#include "quorvel.h"

// The filters of a run ("-p", "-u", "-c", "--cmdline"), compiled once.
struct Selection {
  std::vector<int> pids, uids;  // empty: every process
  bool by_name = false, by_cmdline = false;
  CommPattern name, cmdline;
};

struct ScanReads {
  bool owners = false;  // every process's effective user
  bool start_times = false;  // every row's start time
  bool names = false;  // every kept row's name
  bool limits = false;  // every kept row's limits
  bool cgroups = false;  // every kept row's cgroup (Scan::cgroups)
  const Selection* selection = nullptr;  // null: every row is kept
  int threads = 0;  // 0: as many as pay on the CPUs this process may use
};

// Whether a process passes the filters of `s` by its id, its owner, its
// name, its command line ("cmdline" as the kernel writes it).
bool pid_admitted(const Selection& s, int pid);
// Whether "-p" names `pid` itself (not merely admits every id).
inline bool pid_listed(const Selection* s, int pid) { return s && !s->pids.empty() && pid_admitted(*s, pid); }
bool owner_admitted(const Selection& s, int uid);
bool name_admitted(const Selection& s, const char* comm);
bool cmdline_admitted(const Selection& s, const std::string& raw);

// What a platform's scan reads a process's files with: each fills what it
// names into the row, or gives the file's text; unreadable leaves it empty.
// The steps below are the same for every platform's scan.
template <class Files>
struct ProcessReads {
  const ScanReads& reads;
  Files& files;

  // Reads what `reads` asks of a counted process `row` and tells whether
  // the filters keep it; `listed` is set when its id was asked for by
  // "-p" (whatever else the filters say), `cgroup` gets its group when asked.
  bool keep(Proc& row, bool& listed, std::string& cgroup) {
    const Selection* s = reads.selection;
    listed = pid_listed(s, row.pid);
    bool named = false;
    if (s) {
      if (!pid_admitted(*s, row.pid) || !owner_admitted(*s, row.uid)) return false;
      if (s->by_name) {
        files.comm(row);
        named = true;
        if (!name_admitted(*s, row.comm)) return false;
      }
      if (s->by_cmdline && !cmdline_admitted(*s, files.cmdline(row.pid))) return false;
    }
    if (reads.names && !named) files.comm(row);
    if (reads.limits) files.limits(row);
    if (reads.cgroups) cgroup = files.cgroup(row.pid);
    return true;
  }
};
