// "--watch": the report again and again, each printed as soon as it is
// made, until "--count" reports or SIGINT/SIGTERM (Ctrl+C on Windows).
#pragma once

#include <functional>

#include "leak_options.h"
#include "quorvel.h"
#include "trend_cache.h"

// Makes one report; `previous` holds the counts of the report before, null
// for the first; `counts` is filled with this report's counts.
using WatchReport = std::function<Result(const TrendHistory* previous, TrendHistory& counts)>;

// Prints the reports as they come (through print_result); on a terminal
// each replaces the one before on the screen. The Result left to print: the
// failed report that ended the watch, or nothing with exit code 0.
Result run_watch(const LeakOptions& o, const WatchReport& report);

// The platform's side (watch_wait_posix.cpp, watch_wait_win32.cpp): the
// stop request is held from begin to end, so it never cuts a report.
void watch_begin();
// Waits `seconds`; false as soon as the user asks to stop.
bool watch_wait(double seconds);
void watch_end();
// Standard output is a terminal that can take the redraw.
bool watch_on_terminal();
// The columns of the terminal standard output is; 0 when it is none or
// does not say.
int terminal_width();
