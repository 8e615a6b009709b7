/*
 * Parses the leak-hunting options into LeakOptions and checks that they make sense together.
 * is_leak_option decides whether an argument belongs here; parse_leak_option then sets a flag or
 * takes a value and passes it to valued_option. finish_leak_options runs once after the last
 * argument, when clashes, missing companions and platform limits can be judged. Errors take two
 * ways: usage errors go to Result with exit code 2, while unusable thresholds are kept in
 * threshold_error and parsing goes on.
 */
#include "leak_options.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "comm_pattern.h"
#include "option_words.h"
#include "owners.h"
#include "proc_files.h"
#include "select.h"

namespace {

// Returning false lets the parsing functions report and leave in one statement.
bool fail(Result& r, const std::string& line) {
  r.err.push_back("quorvel: error: " + line);
  r.code = 2;
  return false;
}

// The long options with a value, which take it as "--x=V" or "--x V"; the
// short ones take only the next argument.
const char* const kValued[] = {"--sort",  "--fds",    "--watch",   "--count", "--group-by", "--warn",   "--crit",
                               "--output", "--cmdline", "--trace", "--for",      "--eta-warn", "--eta-crit"};
// These are compared as whole words, so "-p12" is not recognised here, while "-p 12" is.
const char* const kShort[] = {"-p", "-u", "-c", "-o"};

// The option's name as written before any "=".
std::string name_of(const std::string& arg) { return arg.substr(0, arg.find('=')); }

// The text is read as a double, so a point is refused up front: "5.0" fails although its value is
// whole. The range test comes before the cast, so the cast to long cannot overflow.
bool whole_number(const std::string& text, long max, long& value) {
  double v;
  if (text.find('.') != std::string::npos || !decimal(text, v) || v < 1 || v > max) return false;
  value = static_cast<long>(v);
  return true;
}

// Empty items are kept: "1,,2" gives "1", "" and "2", and an empty text gives one empty item. It
// is left to the callers to refuse them.
std::vector<std::string> split_commas(const std::string& text) {
  std::vector<std::string> items;
  for (size_t start = 0;;) {
    const size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

// Appends the ids of `text` to `pids`: a repeated "-p" adds to the list.
bool pid_list(const std::string& text, std::vector<int>& pids) {
  // Ids are appended as they are read, so "12,x" leaves 12 in the list before the false return;
  // the caller turns that into a usage error.
  for (const std::string& item : split_commas(text)) {
    int pid;
    if (!parse_pid(item.c_str(), pid)) return false;
    pids.push_back(pid);
  }
  return true;
}

// A threshold for "--warn" or "--crit". A bad one is no usage error: the
// check reports it as its own verdict, so a monitor sees why it cannot judge.
void threshold(const std::string& name, const std::string& value, Threshold& field, LeakOptions& o) {
  if (parse_threshold(value, field)) return;
  // Only the first bad threshold is kept; later ones do not overwrite its message.
  if (o.threshold_error.empty())
    o.threshold_error =
        fmt("invalid %s '%s' (want a per cent from 0 to 100, or a range of them)", name.c_str(), value.c_str());
}

// "30m", "2h", "1d", "45s" or plain seconds, for "--eta-warn" and
// "--eta-crit". A bad one, like a bad per cent, is the check's own verdict.
void duration(const std::string& name, const std::string& value, double& field, LeakOptions& o) {
  static const std::pair<char, double> kUnits[] = {{'s', 1}, {'m', 60}, {'h', 3600}, {'d', 86400}};
  // The test for an empty value comes first because back() on an empty string is undefined.
  const auto* unit = std::find_if(std::begin(kUnits), std::end(kUnits), [&](const std::pair<char, double>& u) {
    return !value.empty() && value.back() == u.first;
  });
  const bool has_unit = unit != std::end(kUnits);
  // "30m" becomes the number "30" with scale 60, so 1800 seconds; "90" has no unit and stays 90
  // seconds.
  const std::string number = has_unit ? value.substr(0, value.size() - 1) : value;
  const double scale = has_unit ? unit->second : 1;
  double v = 0;
  // The upper bound applies to the scaled value: 11574d is 999993600 seconds and passes, 12000d is
  // 1036800000 and does not.
  if (decimal(number, v) && v > 0 && v * scale <= 1e9) {
    field = v * scale;
    return;
  }
  // finish_leak_options counts any value of zero or more as given, so a bad duration without
  // "--check" is still refused there as a usage error.
  field = 0;  // given, though unusable
  if (o.threshold_error.empty())
    o.threshold_error = fmt("invalid %s '%s' (want a duration such as 45s, 30m, 2h or 1d)", name.c_str(),
                            value.c_str());
}

// A new key needs an entry here and also its name in the error text of "--sort" and in the help.
const std::pair<const char*, SortKey> kSortKeys[] = {
    {"fds", SortKey::kFds},       {"percent", SortKey::kPercent}, {"pid", SortKey::kPid}, {"name", SortKey::kName},
    {"growth", SortKey::kGrowth}, {"rate", SortKey::kRate},       {"eta", SortKey::kEta}};
const std::pair<const char*, GroupKey> kGroupKeys[] = {
    {"user", GroupKey::kUser}, {"comm", GroupKey::kComm}, {"cgroup", GroupKey::kCgroup}};

// Stores the value of one option, chosen by name. The last branch has no test of its own: it takes
// "--warn", and anything else as "--crit", so a name added to kValued or kShort without a branch
// here would set the critical threshold.
bool valued_option(const std::string& name, const std::string& value, LeakOptions& o, Result& r) {
  const char* v = value.c_str();
  if (name == "-p") {
    if (!pid_list(value, o.pids)) return fail(r, fmt("invalid PID list '%s' (want PID[,PID...])", v));
  } else if (name == "-u") {
    // Names are only collected here; finish_leak_options turns them into ids, so an unknown user
    // is reported after the last argument.
    for (const std::string& user : split_commas(value)) o.users.push_back(user);
  } else if (name == "-c") {
    // Two expressions would have to be joined one way or the other; "|"
    // inside one says which.
    if (o.comm_given) return fail(r, "-c can be given only once (join the expressions with |)");
    // The pattern is compiled only to refuse a bad expression now. The object is dropped and the
    // text is what `o` keeps.
    CommPattern pattern;
    if (!pattern.compile(value)) return fail(r, pattern_error_text(pattern.error, value, "-c"));
    o.comm_pattern = value;
    o.comm_given = true;
  } else if (name == "--cmdline") {
    if (o.cmdline_given) return fail(r, "--cmdline can be given only once (join the expressions with |)");
    CommPattern pattern;
    if (!pattern.compile(value)) return fail(r, pattern_error_text(pattern.error, value, "--cmdline"));
    o.cmdline_pattern = value;
    o.cmdline_given = true;
  } else if (name == "-o" || name == "--output") {
    std::string error;
    if (!parse_columns(value, o.columns, error)) return fail(r, error);
  } else if (name == "--sort") {
    if (!named(value, kSortKeys, o.sort)) return fail(r, fmt("unknown sort key '%s' (want fds, percent, pid, name, growth, rate or eta)", v));
  } else if (name == "--fds") {
    if (!parse_pid(v, o.fds_pid)) return fail(r, fmt("invalid --fds '%s' (want a process id)", v));
  } else if (name == "--watch") {
    // The negated comparison also refuses a NaN, which "watch <= 0" would let through.
    if (!decimal(value, o.watch) || !(o.watch > 0) || o.watch > 1e9)
      return fail(r, fmt("invalid --watch '%s' (want seconds > 0)", v));
  } else if (name == "--count") {
    if (!whole_number(value, 1000000000L, o.reports))
      return fail(r, fmt("invalid --count '%s' (want a whole number > 0)", v));
  } else if (name == "--trace") {
    if (!parse_pid(v, o.trace_pid)) return fail(r, fmt("invalid --trace '%s' (want a process id)", v));
  } else if (name == "--for") {
    if (!decimal(value, o.trace_for) || !(o.trace_for > 0) || o.trace_for > 1e9)
      return fail(r, fmt("invalid --for '%s' (want seconds > 0)", v));
  } else if (name == "--group-by") {
    if (!named(value, kGroupKeys, o.group_by)) return fail(r, fmt("unknown group key '%s' (want user, comm or cgroup)", v));
  } else if (name == "--eta-warn" || name == "--eta-crit") {
    // No flag is set for these two: a field that is zero or more is itself the sign that the
    // option was given.
    duration(name, value, name == "--eta-warn" ? o.eta_warn : o.eta_crit, o);
  } else {
    threshold(name, value, name == "--warn" ? o.warn : o.crit, o);
    // Set even when the threshold was bad, so "--warn" without "--check" is refused whatever its
    // value.
    o.thresholds_given = true;
  }
  return true;
}

// Two options that ask for different reports.
bool conflict(Result& r, bool a, const char* a_name, bool b, const char* b_name) {
  // True means a clash, the opposite of the other functions here. That lets finish_leak_options
  // chain the calls with ||, which stops at the first clash and reports only that one.
  if (a && b) fail(r, fmt("%s cannot go with %s", a_name, b_name));
  return a && b;
}

// Gives the first option that this platform cannot serve, as the text for the error message, or
// null when there is none. The options are tested in a fixed order, not in the order they were
// typed.
const char* refused_part(const LeakOptions& o) {
  if (!o.users.empty() && !platform_shows(PlatformPart::kOwners)) return "-u";
  if (o.group_by == GroupKey::kUser && !platform_shows(PlatformPart::kOwners)) return "--group-by user";
  if (o.group_by == GroupKey::kCgroup && !platform_shows(PlatformPart::kCgroups)) return "--group-by cgroup";
  if (o.handles && !platform_shows(PlatformPart::kHandleTable)) return "--handles";
  // Handles always have kinds: their object types.
  const bool targets = o.handles || platform_shows(PlatformPart::kDescriptorTargets);
  if (o.types && !targets) return "--types";
  // A process id of zero stands for no "--fds", here and in finish_leak_options.
  if (o.fds_pid && !targets) return "--fds";
  // Deleted files are the process table's: handles have no links to count.
  if (o.deleted && (o.handles || !platform_shows(PlatformPart::kDescriptorTargets))) return "--deleted";
  return nullptr;
}

}  // namespace

// Flags and short options must match exactly; only the valued long options go through is_option.
// An option missing from these lists never reaches parse_leak_option, even if that function could
// handle it.
bool is_leak_option(const std::string& arg) {
  if (arg == "--types" || arg == "--check" || arg == "--handles" || arg == "--summary" || arg == "--deleted" ||
      arg == "--diff")
    return true;
  for (const char* s : kShort)
    if (arg == s) return true;
  for (const char* name : kValued)
    if (is_option(arg, name)) return true;
  return false;
}

// Expects args[i] to have passed is_leak_option. The flags return without touching `i`; for the
// others take_value gets `i` by reference, as the value may be the next argument.
bool parse_leak_option(const std::vector<std::string>& args, size_t& i, LeakOptions& o, Result& r) {
  const std::string& a = args[i];
  if (a == "--types") {
    o.types = true;
    return true;
  }
  if (a == "--check") {
    o.check = true;
    return true;
  }
  if (a == "--handles") {
    o.handles = true;
    return true;
  }
  if (a == "--summary" || a == "--deleted") {
    (a == "--summary" ? o.summary : o.deleted) = true;
    return true;
  }
  if (a == "--diff") {
    o.diff = true;
    return true;
  }
  // A short option is recognised only alone, so its value is the next word.
  const std::string name = name_of(a);
  std::string value;
  // The length tells take_value where the name ends: for "--sort=pid" the name is "--sort", so 6.
  if (!take_value(args, i, name.size(), value)) return fail(r, fmt("%s needs a value", name.c_str()));
  return valued_option(name, value, o, r);
}

// Checks run from cheap to costly: clashes first, then options that need another one, thresholds,
// the platform, and user look-ups last. The first usage error ends it. Ids are appended to o.uids,
// so a second call on the same options would add them twice.
bool finish_leak_options(LeakOptions& o, Result& r) {
  const bool grouped = o.group_by != GroupKey::kNone;
  // A watch of differences shows each against the one before.
  if (conflict(r, o.fds_pid != 0, "--fds", o.check || (o.watch > 0 && !o.diff) || grouped || o.types,
               "--check, --watch, --group-by or --types") ||
      conflict(r, o.check, "--check", o.watch > 0 || grouped || o.types, "--watch, --group-by or --types") ||
      conflict(r, grouped, "--group-by", o.types, "--types") ||
      conflict(r, !o.columns.empty(), "-o", o.fds_pid != 0 || o.check || grouped, "--fds, --check or --group-by") ||
      conflict(r, o.deleted, "--deleted", o.fds_pid != 0 || o.check || o.watch > 0 || grouped || o.types || !o.columns.empty(),
               "--fds, --check, --watch, --group-by, --types or -o"))
    return false;
  // A trace follows the one process named with it, so every option that selects or regroups
  // processes is refused beside it.
  if (conflict(r, o.trace_pid != 0, "--trace",
               o.check || o.fds_pid || o.deleted || grouped || o.types || !o.columns.empty() || !o.pids.empty() ||
                   !o.users.empty() || o.comm_given || o.cmdline_given,
               "--check, --fds, --deleted, --group-by, --types, -o, -p, -u, -c or --cmdline"))
    return false;
  if (o.trace_for > 0 && !o.trace_pid) return fail(r, "--for needs --trace");
  if (o.summary && !o.fds_pid) return fail(r, "--summary needs --fds");
  // Zero reports means "--count" was not given; whole_number accepts nothing below 1, so a given
  // count is always seen here.
  if (o.reports > 0 && !(o.watch > 0)) return fail(r, "--count needs --watch");
  if (o.diff && !o.fds_pid) return fail(r, "--diff needs --fds");
  if (conflict(r, o.diff, "--diff", o.summary, "--summary")) return false;
  if (!o.check && o.thresholds_given) return fail(r, "--warn and --crit need --check");
  if (!o.check && (o.eta_warn >= 0 || o.eta_crit >= 0)) return fail(r, "--eta-warn and --eta-crit need --check");
  // Only plain thresholds are compared, as ranges have no single order. "--warn 90 --crit 80" sets
  // threshold_error but does not fail the parse; equal values pass. An earlier error is kept,
  // since its field may hold nothing usable to compare.
  if (o.check && o.threshold_error.empty() && threshold_is_plain(o.warn) && threshold_is_plain(o.crit) &&
      o.warn.high > o.crit.high)
    o.threshold_error = fmt("--warn %g is above --crit %g", o.warn.high, o.crit.high);
  // The sooner the limit, the worse: a critical time beyond the warning one
  // would never let the warning be seen.
  if (o.check && o.threshold_error.empty() && o.eta_warn >= 0 && o.eta_crit > o.eta_warn)
    o.threshold_error = fmt("--eta-crit of %gs is beyond --eta-warn of %gs", o.eta_crit, o.eta_warn);
  // Asked after the clashes, so a combination that is wrong on every platform is reported as such
  // first.
  if (const char* part = refused_part(o))
    return fail(r, fmt("%s is not available in this build: the platform does not show it", part));
  if (const Column* c = refused_column(o.columns))
    return fail(r, fmt("-o %s is not available in this build: the platform does not show it", c->name));
  // Every name must resolve: one unknown user fails the whole command instead of quietly narrowing
  // the selection. The ids keep the order of the names, repeats included.
  for (const std::string& user : o.users) {
    int uid;
    if (!lookup_user(user, uid)) return fail(r, fmt("unknown user '%s'", user.c_str()));
    o.uids.push_back(uid);
  }
  return true;
}

// The defaults quoted in this text, such as 80 and 95, are not taken from the option fields, so
// both have to be changed together.
const char kLeakHelp[] =
    "leak hunting:\n"
    "  --top N                same as -n N\n"
    "  -p PID[,PID...]        only these processes\n"
    "  -u USER[,USER...]      only processes of these users (names or numbers)\n"
    "  -c REGEX               only commands whose name matches (POSIX extended)\n"
    "  --sort KEY             fds (default), percent (nearest its limit first), pid or name\n"
    "  --types                a line of descriptor kinds under each row\n"
    "  --fds PID              list one process's descriptors with their kinds\n"
    "  --watch SECONDS        repeat the report every SECONDS; --count K stops after K\n"
    "  --group-by KEY         one line per user, comm or cgroup\n"
    "  --check                one monitoring-plugin line, exit 0/1/2 (3: unknown);\n"
    "                         --warn P and --crit P per cent (default 80, 95)\n"
    "  --handles              rank by open handles from the system's handle table\n"
    "                         (the Windows build; without a /proc there, the default)\n"
    "  -o, --output LIST      the table's columns (+LIST: after the defaults): pid, comm,\n"
    "                         fds, limit, hard, percent, trend, user, cmdline, exe, unit\n"
    "  --cmdline REGEX        only processes whose command line matches (POSIX extended)\n"
    "  --summary              with --fds: one line per distinct target, most first\n"
    "  --deleted              the descriptors of deleted files, largest first, and their total\n";

// The three sort keys named here complete the four in kLeakHelp; together they match kSortKeys.
const char kRateHelp[] =
    "  --sort KEY             also growth, rate or eta, with --trend or --watch: most\n"
    "                         growth, fastest growth or soonest at its limit first\n"
    "  --eta-warn DURATION    with --check: warn when a process, at its rate since the\n"
    "                         last check, reaches its limit within DURATION (30m, 2h, 1d);\n"
    "                         --eta-crit DURATION the same for critical\n"
    "  --diff                 with --fds: the descriptors opened (+) and closed (-) since\n"
    "                         the last --fds --diff of that process\n"
    "  -o LIST                also growth, rate and eta: with --trend or --watch, the\n"
    "                         growth, the rate per minute and the time to the limit\n";
