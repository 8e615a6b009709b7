#include "console_run.h"

#include <chrono>

#include "atomic_file.h"
#include "csv_common.h"

#include "check.h"
#include "check_eta.h"
#include "console_log.h"
#include "deleted_files.h"
#include "fd_diff.h"
#include "fd_listing.h"
#include "group.h"
#include "owners.h"
#include "proc_table.h"
#include "quorvel.h"
#include "rank.h"
#include "render_report.h"
#include "scan_options.h"
#include "select.h"
#include "trace.h"
#include "trend_cache.h"
#include "watch.h"

namespace {

// Names and limits of the first `shown` rows, but for what every row has
// already had read.
void read_shown_details(const char* proc_root, std::vector<Proc>& rows, int shown, bool have_names,
                        bool have_limits) {
  for (int i = 0; i < shown; ++i) {
    Proc& p = rows[static_cast<size_t>(i)];
    if (!have_names && !have_limits)
      read_proc_details(proc_root, p);  // both through one directory open
    else if (!have_names)
      read_proc_comm(proc_root, p);
    else if (!have_limits)
      read_proc_limits(proc_root, p);
  }
}

// What the scan reads of every process for the report `o` asks for.
ScanReads reads_for(const ScanOptions& o, const Selection& selection, bool writes_cache, bool all_limits) {
  ScanReads reads;
  reads.owners = needs_owners(o.leak);
  reads.start_times = writes_cache || o.leak.watch > 0;
  reads.names = needs_all_names(o.leak);
  reads.limits = all_limits;
  reads.cgroups = o.leak.group_by == GroupKey::kCgroup;
  reads.selection = filters_given(o.leak) ? &selection : nullptr;
  return reads;
}

// The report where `o` asks for it, and the self-test's line; exit code 2
// when "--textfile" cannot be written.
Result delivered(const ScanOptions& o, const std::string& report, const std::vector<Proc>& rows, Result r) {
  std::string error;
  if (!o.textfile.empty()) {
    if (pv_replace_file(o.textfile, report, 0644, error) != PvReplaced::kDone) {
      r.err.push_back(fmt("quorvel: error: cannot write %s: %s", o.textfile.c_str(), error.c_str()));
      r.code = 2;
      return r;
    }
  } else {
    r.out = report;
  }
  if (o.selftest) {
    const std::string line = fmt("selftest: ok (%zu processes scanned, top %ld FDs)", rows.size(),
                                 rows.empty() ? 0L : static_cast<long>(rows[0].fds));
    // A document for a program gets the line beside it, not into it.
    if (output_format(report_format(o)).for_people)
      r.out += line + "\n";
    else
      r.err.push_back(line);
  }
  return r;
}

// One report: scan (and select), trend, rank, details of the rows it shows,
// render. `previous` (the report before, in a watch) takes the trend
// cache's place; `next` gets this scan's history for the next report.
Result scan_report(const ScanOptions& o, const char* proc_root, const TrendHistory* previous,
                   TrendHistory& next) {
  Result r;
  Scan scan;
  scan.time = pv_utc_timestamp();
  scan.started =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const auto began = std::chrono::steady_clock::now();
  std::string error;
  // Whatever keeps a history keeps start times, which tell a process from
  // a later one with the same id.
  const bool writes_cache = o.selftest || o.trend || eta_check(o.leak);
  // Names and limits are the expensive part of a row: the scan reads them
  // of every process only where the filters or the ranking need them, and
  // otherwise they are read for the rows the report shows. The prom text's
  // worst ratio looks at every selected row's limit.
  const bool prom = report_format(o) == OutputFormat::kProm;
  const bool all_limits = needs_all_limits(o.leak) || prom;
  const bool all_names = needs_all_names(o.leak) || o.leak.comm_given;  // a name filter reads them
  const Selection selection = selection_of(o.leak);
  if (!scan_proc_table(proc_root, scan, error, reads_for(o, selection, writes_cache, all_limits))) {
    if (o.leak.check) return check_unknown(fmt("%s: %s", proc_root, error.c_str()));
    r.err.push_back(fmt("quorvel: %s: %s", proc_root, error.c_str()));
    r.code = 1;
    return r;
  }
  const bool verbose = o.verbosity == 1 || o.tell_unseen;
  const bool hides = (verbose || o.leak.check) && table_hides_processes(proc_root);
  if (verbose && (scan.unreadable > 0 || hides))
    r.err.push_back(fmt("quorvel: %d processes unreadable (their descriptors are not counted)%s", scan.unreadable,
                        hides ? "; the process table hides other users' processes" : ""));
  Unseen unseen;
  unseen.hidden = hides && hidden_may_be_selected(o.leak, scan, own_user());
  std::vector<Proc>& rows = scan.rows;

  // A filtered run rewrites the cache with the history of the processes it
  // left out, so that it costs them nothing. The cache is read only where
  // one of the two needs it (in a watch the report before gives the trend).
  // The history comes before the ranking, which may order by growth.
  const std::string cache = trend_cache_path();
  const bool trend = o.trend || previous;
  const bool compares = trend || eta_check(o.leak);
  const bool keeps_history = writes_cache && filters_given(o.leak);
  const TrendHistory cached =
      (compares && !previous) || keeps_history ? trend_cache_load(cache) : TrendHistory{};
  if (compares) {
    const TrendHistory& history = previous ? *previous : cached;
    apply_trend(history, rows, scan.uptime);
    scan.since = seconds_since(history, scan.uptime);
  }

  // Only the rows shown need their order, unless the cache or the list of
  // deleted files is written from all of them in order.
  const int shown = shown_rows(rows.size(), o.count);
  const size_t ordered = writes_cache || o.leak.deleted ? kAllRows
                         : o.leak.check                 ? 1
                                                        : static_cast<size_t>(shown);
  rank_rows_by(rows, o.leak.check ? SortKey::kPercent : o.leak.sort, scan.since, ordered);
  if (o.leak.check) {
    const int soonest = eta_check(o.leak) ? soonest_row(rows, scan.since) : -1;
    if (!all_names) {
      if (!rows.empty()) read_proc_comm(proc_root, rows[0]);
      if (soonest > 0) read_proc_comm(proc_root, rows[static_cast<size_t>(soonest)]);
    }
    unseen.unreadable = count_unreadable_selected(proc_root, o.leak, scan.unreadable_rows);
    r = with_lines(r, check_result(scan, o.leak, unseen));
    // The next check's rate is over the time since this one.
    if (writes_cache)
      trend_cache_write(cache, rows, keeps_history ? cached : TrendHistory{}, scan.time, scan.uptime);
    return r;
  }
  // The prom text keeps the rows beside the groups; the other formats show
  // the groups alone.
  std::vector<Group> groups;
  if (o.leak.group_by != GroupKey::kNone) {
    if (!prom) return with_lines(r, group_result(o, proc_root, scan));
    groups = scan_groups(proc_root, scan, o.leak.group_by);
  }
  if (o.leak.deleted) return with_lines(r, deleted_result(o, proc_root, scan));
  read_shown_details(proc_root, rows, shown, all_names, all_limits);
  if (o.leak.types) scan.kinds = shown_row_kinds(proc_root, rows, shown);
  scan.columns.list = o.leak.columns;
  scan.columns.since = scan.since;
  scan.columns.extras = read_extras(proc_root, rows, shown, o.leak.columns);
  if (o.format == OutputFormat::kTable && o.textfile.empty()) scan.columns.width = terminal_width();
  scan.duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  if (o.leak.watch > 0) next = history_of(rows, scan.uptime);

  // A watch's documents all have the trend's fields, null in the first
  // report, so that a program reads every line alike; the first table
  // keeps its trend column empty, as it always had it.
  const bool fields = trend || (o.leak.watch > 0 && !output_format(report_format(o)).for_people);
  const std::string report = o.leak.group_by != GroupKey::kNone
                                 ? output_format(report_format(o)).groups(scan, groups, shown, o.leak.group_by)
                                 : render_report(report_format(o), scan, shown, fields);
  r = delivered(o, report, rows, r);
  // A report that could not be written leaves the cache as it was.
  if (r.code == 0 && writes_cache)
    trend_cache_write(cache, rows, keeps_history ? cached : TrendHistory{}, scan.time, scan.uptime);
  return r;
}

}  // namespace

Result with_lines(const Result& before, Result r) {
  r.err.insert(r.err.begin(), before.err.begin(), before.err.end());
  return r;
}

namespace {

// The folder "--proc-root" names, never another table in its place; or the
// caller's root as the platform finds its table there.
const char* root_of(const ScanOptions& o, const char* default_root) {
  if (!o.fleet.proc_root.empty()) return o.fleet.proc_root.c_str();
  return table_root(default_root, o.leak.handles);
}

// The run's steps once its log (if any) is open.
Result run_logged(const ScanOptions& o, const char* proc_root, Result& r) {
  const char* root = root_of(o, proc_root);
  if (o.fleet.listen_port) {
    // Serving needs the program's own entry, which owns the signals.
    r.err.push_back("quorvel: error: --listen serves only from the command line");
    r.code = 2;
    return r;
  }
  if (o.verbosity == 1) r.err.push_back(verbose_options_line(o));
  if (o.leak.fds_pid && o.leak.diff) {
    FdSnapshot previous;
    if (!(o.leak.watch > 0)) return with_lines(r, fd_diff_result(root, o.leak.fds_pid, o.format, nullptr));
    print_result(r);
    return run_watch(o.leak, [&](const TrendHistory*, TrendHistory&) {
      return fd_diff_result(root, o.leak.fds_pid, o.format, &previous);
    }, WatchScreen{true, ""});
  }
  if (o.leak.fds_pid)
    return with_lines(r, fd_listing_result(root, o.leak.fds_pid, o.format, o.leak.summary));
  if (o.leak.trace_pid) return with_lines(r, trace_run(o, root));
  if (o.leak.watch > 0) {
    print_result(r);  // the diagnostics come before the first report
    // Only the table is for reading on the screen; any other report is a
    // document, and a program may read them all.
    const bool documents = !output_format(report_format(o)).for_people;
    return run_watch(
        o.leak, [&](const TrendHistory* previous, TrendHistory& next) { return scan_report(o, root, previous, next); },
        WatchScreen{documents, o.command});
  }
  TrendHistory next;
  return with_lines(r, scan_report(o, root, nullptr, next));
}

}  // namespace

Result scrape_once(const ScanOptions& o, const char* proc_root) {
  ScanOptions scrape = o;
  scrape.format = OutputFormat::kProm;
  TrendHistory counts;
  return scan_report(scrape, root_of(o, proc_root), nullptr, counts);
}

Result run_scan(const ScanOptions& o, const char* proc_root) {
  Result r;
  PvCsvLogger log;
  if (!o.logging.empty() && !open_console_log(log, o.logging, r)) return r;
  Result done = run_logged(o, proc_root, r);
  // The shutdown row is written as the run ends, before its result prints.
  close_console_log(log, done);
  return done;
}

Result logic_run_at(const std::vector<std::string>& args, const char* proc_root, int verbosity) {
  Result r;
  ScanOptions o;
  if (parse_scan_options(args, o, r)) {
    o.tell_unseen = verbosity == 1;
    r = run_scan(o, proc_root);
  }
  // A monitor reads exit 2 as CRITICAL: a check that cannot run says UNKNOWN.
  if (r.code == 2 && r.out.empty() && check_asked(args)) return check_unknown_after(r);
  return r;
}

Result logic_run(const std::vector<std::string>& args) { return logic_run_at(args, kSystemProcTable); }
