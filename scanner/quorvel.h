// The descriptor scanner: one call takes the application's arguments and
// returns what to print and the exit code. Nothing here touches a window,
// and only print_result prints.
#pragma once

#include <string>
#include <vector>

struct Result {
  std::string out;  // complete lines for standard output
  std::vector<std::string> err;  // lines for standard error, without "\n"
  int code = 0;  // 0 ok, 1 process table unreadable, 2 bad arguments or log
};

struct Proc {
  int pid = 0;
  char comm[256] = {};  // command name without its newline; empty if unreadable
  int fds = 0;  // open descriptors
  int limit = 0;  // soft "Max open files"; 0 when unreadable or unlimited
  int hard_limit = 0;  // hard "Max open files"; 0 when unreadable or unlimited
  long prev = -2;  // previous count: -2 not looked up yet, -1 none
  int uid = -1;  // effective user: the owner of "/proc/PID" itself; -1 not read
  int cgroup = -1;  // its cgroup, an index into the scan's `cgroups`; -1 not read
  // Clock ticks after boot when the process started ("stat" field 22): with
  // the id it tells a process from a later one that reuses the id. -1 unread.
  long long start = -1;
};

// printf-style formatting, cut at 8191 characters.
std::string fmt(const char* format, ...)
#if defined(__MINGW32__)
    __attribute__((format(gnu_printf, 1, 2)))  // mingw's C99 printf, not msvcrt's
#elif defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The console run of the scanner over "/proc".
Result logic_run(const std::vector<std::string>& args);
// The same with another process table root, for tests; `verbosity` is the
// common options' (1: say what the scan could not see).
Result logic_run_at(const std::vector<std::string>& args, const char* proc_root, int verbosity = 0);

// The fixed example ranking of four made-up processes.
Result mock_result();

// Writes `out` to standard output and each `err` line to standard error;
// returns the exit code, or 1 when it is 0 and the output could not be
// written (said on standard error).
int print_result(const Result& r);
