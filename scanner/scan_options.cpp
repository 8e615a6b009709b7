/*
 * Turns the command line into one ScanOptions record, in passes over a copy of the words. The
 * console options are taken out first, then a help or version word may end the run, and what is
 * left is read as application options, the leak and fleet ones by their own parsers. The checks of
 * combinations that come last see the whole line, so word order does not matter to them. A step
 * that ends the run leaves its text in `r`, and parse_scan_options then returns false.
 */
#include "scan_options.h"

#include <cmath>
#include <cstdlib>

#include "option_words.h"
#include "trace.h"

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

// Returns false so that a parser can record the error and stop in a single return statement.
bool fail(Result& r, const std::string& line) {
  r.err.push_back(line);
  r.code = 2;
  return false;
}

// The console options, taken out of `args` into `o`; what is left are the
// application options.
bool console_options(std::vector<std::string>& args, ScanOptions& o, Result& r) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    for (const char* gui : {"--theme", "--geometry", "--fullscreen", "--screenshot"})
      if (is_option(a, gui))
        return fail(r, fmt("quorvel: error: console-only app: GUI option %s is not supported", gui));
    // The number given to take_value is the length of the option's word, 9 for "--logging", and
    // has to change with it.
    if (is_option(a, "--logging")) {
      std::string value;
      take_value(args, i, 9, value);
      // The result of take_value is not looked at; the test for an empty value decides here.
      if (value.empty()) return fail(r, "quorvel: error: --logging needs a file");
      o.logging = value;
    } else if (is_option(a, "--interval")) {
      std::string value;
      if (!take_value(args, i, 10, value))
        return fail(r, "quorvel: error: --interval needs a value (seconds > 0)");
      char* end = nullptr;
      double v = std::strtod(value.c_str(), &end);
      // The whole value must be a number, so "5x" stops at the x and is refused. An empty value
      // passes that first test, because strtod stops at once on the terminator, but its result of
      // 0 fails v > 0. The bound of 1e308 keeps out infinity, which is also what strtod gives on
      // overflow.
      if (*end != '\0' || std::isnan(v) || v > 1e308 || !(v > 0))
        return fail(r, fmt("quorvel: error: invalid --interval '%s' (want seconds > 0)",
                           value.c_str()));
      o.interval = v;
    } else if (a == "--verbose") {
      // Both words write the same field, so the later of "--verbose" and "--quiet" wins.
      o.verbosity = 1;
    } else if (a == "--quiet") {
      o.verbosity = -1;
    } else {
      rest.push_back(a);
    }
  }
  // Reached only when no option failed; after an error the caller's list is still whole.
  args = rest;
  return true;
}

// "--help" and "--version" among the application options, the first one
// winning. A word that was the file name of "--logging" is not among them.
bool help_or_version(const std::vector<std::string>& args, Result& r) {
  // This pass does not know which words are values of application options: "-n --help" prints the
  // help. It runs before those options are parsed, so an unknown word beside "--help" is not
  // reported.
  for (const std::string& a : args) {
    if (a == "--version") {
      r.out = "quorvel 0.1.0\n";
      return true;
    }
    if (a == "--help" || a == "-h") {
      // The first piece is made a std::string because two char pointers cannot be added.
      r.out = std::string(kHelpLines) + kCommonHelpLines + scan_output_help() + kLeakHelp + kTraceHelp +
              kFleetHelp + kRateHelp;
      return true;
    }
  }
  return false;
}

// "--format" or "--textfile" at args[i], with its value.
bool output_option(const std::vector<std::string>& args, size_t& i, ScanOptions& o, Result& r) {
  std::string value;
  if (is_option(args[i], "--textfile")) {
    if (!take_value(args, i, 10, value) || value.empty())
      return fail(r, "quorvel: error: --textfile needs a file");
    o.textfile = value;
  } else {
    if (!take_value(args, i, 8, value))
      return fail(r, "quorvel: error: --format needs a value (" + output_format_names(false) + ")");
    const OutputFormatEntry* entry = output_format_named(value);
    if (!entry)
      return fail(r, fmt("quorvel: error: unknown format '%s' (want %s)", value.c_str(),
                         output_format_names(false).c_str()));
    o.format = entry->format;
    // Tells a format that was asked for from the default kTable; without it "--textfile" alone
    // would fail the test below.
    o.format_given = true;
  }
  // The textfile holds what the node exporter reads: nothing but prom text.
  if (!o.textfile.empty() && o.format_given && o.format != OutputFormat::kProm)
    return fail(r, "quorvel: error: --textfile writes prom text; it cannot go with another --format");
  return true;
}

// Works on the words console_options left over, so o.verbosity is already final when an unknown
// word is met, wherever "--verbose" stood.
bool application_options(const std::vector<std::string>& args, ScanOptions& o, Result& r) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--selftest") {
      o.selftest = true;
    } else if (a == "--trend") {
      o.trend = true;
    } else if (a == "-n" && i + 1 < args.size()) {
      // atoi gives 0 for a word that is not a number. A "-n" that ends the line has no value and
      // does not take this branch.
      o.count = std::atoi(args[++i].c_str());
    } else if (is_option(a, "--format") || is_option(a, "--textfile")) {
      if (!output_option(args, i, o, r)) return false;
    } else if (is_option(a, "--top")) {
      std::string value;
      if (!take_value(args, i, 5, value)) return fail(r, "quorvel: error: --top needs a value");
      o.count = std::atoi(value.c_str());
    } else if (is_leak_option(a)) {
      if (!parse_leak_option(args, i, o.leak, r)) return false;
    } else if (is_fleet_option(a)) {
      if (!parse_fleet_option(args, i, o.fleet, r)) return false;
    } else {
      // The diagnostic says what was understood before the word that was not.
      if (o.verbosity == 1) r.err.push_back(verbose_options_line(o));
      return fail(r, fmt("quorvel: unknown option %s", a.c_str()));
    }
  }
  return true;
}

// The check has a text of its own; the other modes go only into the
// formats that have a form for them.
bool reports_fit(const ScanOptions& o, Result& r) {
  // "--textfile" counts as a format even without "--format", since it implies prom text.
  const bool formatted = o.format_given || !o.textfile.empty();
  if (formatted && o.leak.check) return fail(r, "quorvel: error: --check cannot go with --format or --textfile");
  // Asks report_format rather than reading o.format, so that with "--textfile" the abilities
  // tested below are those of prom.
  const OutputFormatEntry& written = output_format(report_format(o));
  if ((o.leak.fds_pid || o.leak.deleted) && !written.listings)
    return fail(r, fmt("quorvel: error: %s has no %s form", o.leak.deleted ? "--deleted" : "--fds", written.name));
  if (o.leak.group_by != GroupKey::kNone && !written.groups)
    return fail(r, fmt("quorvel: error: --group-by has no %s form", written.name));
  if (!o.leak.columns.empty() && !written.listings)
    return fail(r, fmt("quorvel: error: -o has no %s form", written.name));
  if (o.leak.trace_pid && !written.trace)
    return fail(r, fmt("quorvel: error: --trace has no %s form", written.name));
  // Growth is against a previous count: the cache's or the report before.
  const SortKey s = o.leak.sort;
  if ((s == SortKey::kGrowth || s == SortKey::kRate || s == SortKey::kEta) && !o.trend && !(o.leak.watch > 0))
    return fail(r, "quorvel: error: --sort growth, rate and eta need --trend or --watch");
  return true;
}

}  // namespace

// The names come from the same function as those in the "--format" errors, so they are not listed
// a second time here.
std::string scan_output_help() {
  return "output options:\n"
         "  --format FORMAT        " + output_format_names(true) + "\n"
         "  --textfile PATH        write the prom text to PATH atomically, nothing on stdout\n";
}

// With "--textfile" alone o.format still holds its default, so code that needs the real format
// must ask here.
OutputFormat report_format(const ScanOptions& o) {
  return o.textfile.empty() ? o.format : OutputFormat::kProm;
}

// The verbosity is fixed text, so this is meant for when o.verbosity is 1, as application_options
// checks. With the other defaults it reads "logging=off interval=5s".
std::string verbose_options_line(const ScanOptions& o) {
  return fmt("quorvel: console options: logging=%s interval=%gs verbosity=1",
             o.logging.empty() ? "off" : o.logging.c_str(), o.interval);
}

bool parse_scan_options(const std::vector<std::string>& arguments, ScanOptions& o, Result& r) {
  std::vector<std::string> args = arguments;
  o.command = "quorvel";
  // Built from the untouched arguments, so it also has the console options that are removed from
  // `args`.
  for (const std::string& a : arguments) o.command += " " + a;
  if (!console_options(args, o, r)) return false;
  if (help_or_version(args, r)) return false;
  // The order matters: each && stops at the first failure, and reports_fit reads leak options that
  // the two calls before it have filled in and finished.
  return application_options(args, o, r) && finish_leak_options(o.leak, r) && reports_fit(o, r) &&
         fleet_fits(o, r);
}
