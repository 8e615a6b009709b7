// The options that narrow, order, break down and repeat a scan, and the
// monitoring check: parsed with the other application options, kept apart
// from them so each step reads only what it needs.
#pragma once

#include <string>
#include <vector>

#include "columns.h"
#include "quorvel.h"
#include "threshold.h"

enum class SortKey { kFds, kPercent, kPid, kName };
enum class GroupKey { kNone, kUser, kComm, kCgroup };

struct LeakOptions {
  std::vector<int> pids;  // "-p", every one given: only these; empty: every process
  std::vector<std::string> users;  // "-u" as given, every one, names or numbers
  std::vector<int> uids;  // the same resolved, once the platform allows owners
  std::string comm_pattern;  // "-c": extended regular expression
  bool comm_given = false;  // an empty pattern matches every name
  std::string cmdline_pattern;  // "--cmdline": the same against the whole command line
  bool cmdline_given = false;
  std::vector<const Column*> columns;  // "-o": the table's columns; empty: the defaults
  SortKey sort = SortKey::kFds;
  bool types = false;  // a kinds line under each shown row
  bool handles = false;  // "--handles": the system's handle table instead of /proc (Windows)
  int fds_pid = 0;  // "--fds PID": list that process's descriptors instead; 0: no
  bool summary = false;  // with "--fds": one line per distinct target instead
  bool deleted = false;  // the selected processes' deleted files instead of the table
  double watch = 0;  // seconds between reports; 0: one report
  long reports = 0;  // "--count": stop after this many reports; 0: until interrupted
  GroupKey group_by = GroupKey::kNone;
  bool check = false;  // one monitoring-plugin line instead of a table
  Threshold warn{0, 80}, crit{0, 95};  // per cent of a soft limit
  bool thresholds_given = false;  // "--warn" or "--crit" was on the command line
  std::string threshold_error;  // why "--warn"/"--crit" cannot be used; empty: fine
  int trace_pid = 0;  // "--trace PID": follow that process's calls instead; 0: no
  double trace_for = 0;  // "--for": seconds to trace; 0: until a signal
};

// True when `arg` names one of the options above.
bool is_leak_option(const std::string& arg);

// Takes the option at args[i] (and its value, moving `i` past it) into `o`.
// False with the error line and exit code 2 in `r`.
bool parse_leak_option(const std::vector<std::string>& args, size_t& i, LeakOptions& o,
                       Result& r);

// After the last argument: what only the whole command line can tell (an
// option that needs another, a user that does not exist, what this platform
// cannot show). False with the error in `r`.
bool finish_leak_options(LeakOptions& o, Result& r);

// The help lines of these options, after every other help line.
extern const char kLeakHelp[];
