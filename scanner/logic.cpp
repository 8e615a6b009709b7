/*
 * Carries one run from the command line to its output and exit code. console_precheck_logic
 * removes the console options from a copy of the arguments, parse_app_options reads what remains,
 * and either ends the run by returning false with the Result already filled. After that the
 * process table is scanned, sorted, completed for the shown rows and reported. The trend cache is
 * written after the report, which is given the cache path to compare with.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console_log.h"
#include "proc_table.h"
#include "quorvel.h"
#include "report.h"
#include "trend_cache.h"

namespace {

const char* const kHelpLines =
    "quorvel - processes with the most open file descriptors\n"
    "Usage: quorvel [-n N] [--trend] [--selftest]\n"
    "  -n N       show top N (default 10)\n"
    "  --trend    compare with last run, show FD growth per process\n"
    "  --selftest list FD counts and do a cache round-trip, exit 0\n"
    "  --help     show this help\n";

const char* const kCommonHelpLines =
    "common console options:\n"
    "  --help                 show this help and exit 0\n"
    "  --version              print app name + version and exit 0\n"
    "  --logging FILE.csv     CSV log, append (header "
    "timestamp,app,event,allocated_fds,unused_fds,max_fds)\n"
    "  --interval SECONDS     logging sample interval (default 5, must be > 0)\n"
    "  --verbose / --quiet    common-option diagnostics\n";

// The character after the name must be the end or "=", so "--loggingx" does not pass for
// "--logging".
bool is_option(const std::string& arg, const char* name) {
  size_t n = std::strlen(name);
  return arg.compare(0, n, name) == 0 && (arg.size() == n || arg[n] == '=');
}

bool fail(Result& r, const std::string& line) {
  r.err.push_back(line);
  r.code = 2;
  return false;
}

// The console's own options; what is left stays in `args` for the
// application options. False when the run ends here (error or help).
bool console_precheck_logic(std::vector<std::string>& args, Result& r) {
  bool help_flag = false;
  // Looks at all words before any value is taken out, so this is only a hint; the words left over
  // decide below.
  for (const std::string& a : args) help_flag |= a == "--help" || a == "-h" || a == "--version";

  std::string log_path;
  double interval = 5.0;
  int verbosity = 0;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    for (const char* gui : {"--theme", "--geometry", "--fullscreen", "--screenshot"})
      if (is_option(a, gui))
        return fail(r, fmt("quorvel: error: console-only app: GUI option %s is not supported", gui));
    if (is_option(a, "--logging")) {
      std::string value;
      // "--logging" has 9 characters and index 9 holds the "=", so the value starts at 10.
      // "--logging=" yields an empty value and is refused.
      if (a.size() > 9) value = a.substr(10);
      else if (i + 1 < args.size()) value = args[++i];
      if (value.empty()) return fail(r, "quorvel: error: --logging needs a file");
      log_path = value;
    } else if (is_option(a, "--interval")) {
      std::string value;
      if (a.size() > 10) value = a.substr(11);
      else if (i + 1 < args.size()) value = args[++i];
      else return fail(r, "quorvel: error: --interval needs a value (seconds > 0)");
      char* end = nullptr;
      double v = std::strtod(value.c_str(), &end);
      // A leftover character refuses "5s", and the upper bound refuses infinity. An empty value
      // parses as 0 with nothing left over, so the test for more than zero catches it.
      if (*end != '\0' || std::isnan(v) || v > 1e308 || !(v > 0))
        return fail(r, fmt("quorvel: error: invalid --interval '%s' (want seconds > 0)",
                           value.c_str()));
      interval = v;
    } else if (a == "--verbose") {
      verbosity = 1;
    } else if (a == "--quiet") {
      verbosity = -1;
    } else {
      rest.push_back(a);
    }
  }
  // From here on `args` holds no console option and no value that belonged to one.
  args = rest;

  if (help_flag) {
    // The first of these words wins: "--version --help" prints the version.
    for (const std::string& a : args) {
      if (a == "--version") {
        r.out = "quorvel 0.1.0\n";
        return false;
      }
      if (a == "--help" || a == "-h") {
        r.out = std::string(kHelpLines) + kCommonHelpLines;
        return false;
      }
    }
    // The word was the file name of "--logging": an ordinary run.
  }
  // Comes after the help check, so asking for help or the version does not start a log step.
  if (!log_path.empty() && !console_log_step(log_path, r)) return false;
  if (verbosity == 1)
    r.err.push_back(fmt("quorvel: console options: logging=%s interval=%gs verbosity=1",
                        log_path.empty() ? "off" : log_path.c_str(), interval));
  return true;
}

struct AppOptions {
  int n = 10;
  bool trend = false;
  bool selftest = false;
};

// A "-n" without a following word falls through to the unknown-option error.
bool parse_app_options(const std::vector<std::string>& args, AppOptions& o, Result& r) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--selftest") {
      o.selftest = true;
    } else if (a == "--trend") {
      o.trend = true;
    } else if (a == "-n" && i + 1 < args.size()) {
      o.n = std::atoi(args[++i].c_str());
    } else {
      return fail(r, fmt("quorvel: unknown option %s", a.c_str()));
    }
  }
  return true;
}

}  // namespace

Result logic_run_at(const std::vector<std::string>& arguments, const char* proc_root) {
  Result r;
  // Copied because the console step removes words from the list.
  std::vector<std::string> args = arguments;
  AppOptions o;
  if (!console_precheck_logic(args, r) || !parse_app_options(args, o, r)) return r;

  std::vector<Proc> rows;
  std::string error;
  if (!scan_proc_table(proc_root, rows, error)) {
    r.err.push_back(fmt("quorvel: %s: %s", proc_root, error.c_str()));
    r.code = 1;
    return r;
  }

  std::string cache = trend_cache_path();
  // Must precede the detail loop, which picks rows by position; sorting later could leave shown
  // rows without names or limits.
  sort_rows(rows);
  // Names and limits are the expensive part of a row: read them only for
  // the rows the table shows.
  for (int i = 0, shown = shown_rows(rows, o.n); i < shown; ++i)
    read_proc_details(proc_root, rows[i]);
  append_report(r, rows, o.n, o.trend, cache.c_str());

  // Written after the report, so that this run's counts do not take the place of the ones it
  // compares with.
  if (o.selftest || o.trend) trend_cache_write(cache, rows);
  if (o.selftest)
    r.out += fmt("selftest: ok (%zu processes scanned, top %ld FDs)\n", rows.size(),
                 rows.empty() ? 0L : static_cast<long>(rows[0].fds));
  return r;
}

// The live table; logic_run_at accepts another root laid out the same way.
Result logic_run(const std::vector<std::string>& args) { return logic_run_at(args, "/proc"); }
