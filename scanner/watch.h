// "--watch": the report again and again, each printed as soon as it is
// made, until "--count" reports or SIGINT/SIGTERM (Ctrl+C on Windows).
#pragma once

#include <functional>

#include "leak_options.h"
#include "quorvel.h"
#include "trend_cache.h"

// Makes one report; `previous` holds the history of the report before
// (counts, start times and the scan's time), null for the first; `next` is
// filled with this report's.
using WatchReport = std::function<Result(const TrendHistory* previous, TrendHistory& next)>;

// How a watch shows on a terminal; into a pipe or a file reports simply
// follow one another.
struct WatchScreen {
  // Each report adds to what the ones before said (documents for a
  // program, differences): none is erased, and there is no first line.
  bool keep = false;
  std::string command;  // for the first line, as watch(1) has it
};

// Prints the reports as they come (through print_result); on a terminal,
// under a first line with the interval, the command and the time, each
// replaces the one before, unless `screen.keep`. The Result left to print:
// the failed report that ended the watch, or nothing with exit code 0.
Result run_watch(const LeakOptions& o, const WatchReport& report, const WatchScreen& screen);

// "Every 2.0s: COMMAND" and `time`, the time at the right edge of a
// terminal `width` columns wide, the command cut where both would not fit,
// then an empty line.
std::string watch_first_lines(double interval, const std::string& command, const std::string& time,
                              int width);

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
// The local time as watch(1) shows it: "Sat Jan  2 08:53:14 2027".
std::string watch_local_time();
