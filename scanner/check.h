// "--check": one line as monitoring plugins write it, and their exit codes
// (0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN).
#pragma once

#include <string>

#include "leak_options.h"
#include "proc_table.h"

// The verdict on `scan`, whose rows are the selected processes with their
// limits read, nearest its soft limit first; and on the system's handles.
Result check_result(const Scan& scan, const LeakOptions& o);

// The UNKNOWN verdict for a check that could not look: `why` says so.
Result check_unknown(const std::string& why);
