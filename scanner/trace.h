// "--trace PID": which code opened the descriptors that stay open. The
// build with tracing (trace_bpf.cpp) follows the process's system calls
// through the kernel; others (trace_none.cpp) refuse.
#pragma once

#include "quorvel.h"
#include "scan_options.h"

// The help's line on tracing, which says whether this build can.
extern const char kTraceHelp[];

// Traces o.leak.trace_pid until a signal or o.leak.trace_for seconds, and
// reports; with --watch, a report every o.leak.watch seconds too.
Result trace_run(const ScanOptions& o, const char* proc_root);
