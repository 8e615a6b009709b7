#include "console_run.h"

#include <chrono>

#include "atomic_file.h"
#include "console_log.h"
#include "csv_common.h"
#include "proc_table.h"
#include "quorvel.h"
#include "rank.h"
#include "render_report.h"
#include "scan_options.h"
#include "trend_cache.h"

Result run_scan(const ScanOptions& o, const char* proc_root) {
  Result r;
  PvCsvLogger log;  // its shutdown row is written when the run ends
  if (!o.logging.empty() && !open_console_log(log, o.logging, r)) return r;
  if (o.verbosity == 1) r.err.push_back(verbose_options_line(o));

  Scan scan;
  scan.time = pv_utc_timestamp();
  const auto began = std::chrono::steady_clock::now();
  std::string error;
  if (!scan_proc_table(proc_root, scan, error)) {
    r.err.push_back(fmt("quorvel: %s: %s", proc_root, error.c_str()));
    r.code = 1;
    return r;
  }
  std::vector<Proc>& rows = scan.rows;
  rank_rows(rows);
  const int shown = shown_rows(rows.size(), o.count);
  // Names and limits are the expensive part of a row: read them only for
  // the rows the table shows.
  for (int i = 0; i < shown; ++i) read_proc_details(proc_root, rows[static_cast<size_t>(i)]);
  scan.duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

  const std::string cache = trend_cache_path();
  if (o.trend) apply_trend(trend_cache_load(cache), rows, shown);
  if (!o.textfile.empty()) {
    if (!pv_replace_file(o.textfile, render_report(OutputFormat::kProm, scan, shown, o.trend), 0644,
                         error)) {
      r.err.push_back(fmt("quorvel: error: cannot write %s: %s", o.textfile.c_str(), error.c_str()));
      r.code = 2;
      return r;
    }
  } else {
    r.out = render_report(o.format, scan, shown, o.trend);
  }
  if (o.selftest || o.trend) trend_cache_write(cache, rows);
  if (o.selftest) {
    const std::string line = fmt("selftest: ok (%zu processes scanned, top %ld FDs)", rows.size(),
                                 rows.empty() ? 0L : static_cast<long>(rows[0].fds));
    // Only the table is for reading; any other report is a document for a
    // program, and the line goes beside it, not into it.
    if (o.textfile.empty() && o.format == OutputFormat::kTable)
      r.out += line + "\n";
    else
      r.err.push_back(line);
  }
  return r;
}

Result logic_run_at(const std::vector<std::string>& args, const char* proc_root) {
  Result r;
  ScanOptions o;
  if (!parse_scan_options(args, o, r)) return r;
  return run_scan(o, proc_root);
}

Result logic_run(const std::vector<std::string>& args) { return logic_run_at(args, "/proc"); }
