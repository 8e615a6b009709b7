// "--fds PID --diff": the descriptors a process opened and closed since the
// previous look, from a snapshot of its descriptors kept beside the trend
// cache (or, in a watch, the report before).
#pragma once

#include <map>
#include <string>

#include "quorvel.h"
#include "scan_options.h"

// One descriptor at one look: what it was then and where its link pointed.
struct SnapshotFd {
  std::string kind, target;
  bool operator==(const SnapshotFd& o) const { return kind == o.kind && target == o.target; }
};

// One process's descriptors at one look, by number.
struct FdSnapshot {
  int pid = 0;
  long long start = -1;  // its start time; another start is another process
  std::map<int, SnapshotFd> fds;
};

// "quorvel-fds.PID" in the trend cache's folder; empty where there is no
// cache.
std::string fd_snapshot_path(int pid);

// The file's text: "# pid PID start START", then "FD KIND TARGET" per
// descriptor, a backslash and a line feed in a target escaped.
std::string format_fd_snapshot(const FdSnapshot& s);
// False when the text is no snapshot.
bool parse_fd_snapshot(const std::string& text, FdSnapshot& s);

// The report of what `now` has that `before` had not, and the reverse; a
// number whose link points elsewhere counts as closed and opened. Without
// `before`, every descriptor is opened.
std::string render_fd_diff(const FdSnapshot* before, const FdSnapshot& now, OutputFormat format,
                           const std::string& time);

// One look at process `pid` below `root`, against `*previous` when it is
// set (a watch's report before), else against the stored snapshot; the
// snapshot is replaced with this look, and `*previous` too when given.
Result fd_diff_result(const char* root, int pid, OutputFormat format, FdSnapshot* previous);
