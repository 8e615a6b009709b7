// The console run as steps with plain data between them: options, scan,
// rank, details of the shown rows, trend, render. Printing is left to the
// caller (print_result).
#pragma once

#include "quorvel.h"
#include "scan_options.h"

// One run over the process table at `proc_root` ("/proc" on a live system),
// unless the options name another.
Result run_scan(const ScanOptions& o, const char* proc_root = "/proc");

// One scrape of "--listen": the prom text of one scan as the options
// shape it, in `out`; a scan that fails has its line in `err` and a code.
Result scrape_once(const ScanOptions& o, const char* proc_root = "/proc");

// `r` with the error lines of `before` ahead of its own.
Result with_lines(const Result& before, Result r);
