// "--check": one line as monitoring plugins write it, and their exit codes
// (0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN).
#pragma once

#include <string>
#include <vector>

#include "leak_options.h"
#include "proc_table.h"

// What the check could not look at: selected processes whose descriptors
// could not be read, and whether the table hides other users' processes.
struct Unseen {
  int unreadable = 0;
  bool hidden = false;
};

// The verdict on `scan`, whose rows are the selected processes with their
// limits read, nearest its soft limit first; and on the system's handles.
Result check_result(const Scan& scan, const LeakOptions& o, const Unseen& unseen);

// The UNKNOWN verdict for a check that could not look: `why` says so.
Result check_unknown(const std::string& why);

// True when `args` ask for the check, so that even a command line that
// cannot be parsed gets a verdict.
bool check_asked(const std::vector<std::string>& args);

// A run that failed before it could judge (`failed`: its error line last,
// exit 2) as the check's UNKNOWN verdict; the error line stays.
Result check_unknown_after(const Result& failed);
