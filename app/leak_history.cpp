/*
 * Samples the process table for the leak panel and keeps a sliding window of counts per pid. A
 * sample passes through ranking, trimming and detail reading, then record_scan appends its rows to
 * the tracks and prunes old points. The rate and the legend are computed from what remains in a
 * track, using its first and last points.
 */
#include "leak_history.h"

#include <algorithm>

#include "actions.h"
#include "fd_kinds.h"
#include "fd_listing.h"
#include "proc_table.h"
#include "rank.h"
#include "rates.h"

LeakSample take_leak_sample(const char* proc_root) {
  LeakSample sample;
  Scan scan;
  std::string error;
  // The table the scan action reads: on Windows without one below the
  // root, the system's handle table.
  proc_root = table_root(proc_root, false);
  if (!scan_proc_table(proc_root, scan, error)) return sample;
  rank_rows(scan.rows, kChartProcesses);
  // Trimmed before the loop below, so details are read for the kept rows alone.
  if (scan.rows.size() > kChartProcesses) scan.rows.resize(kChartProcesses);
  for (Proc& p : scan.rows) read_proc_details(proc_root, p);
  if (!scan.rows.empty()) {
    std::string line = render_types_line(shown_row_kinds(proc_root, scan.rows, 1).at(0));
    const size_t start = line.find_first_not_of(' ');
    sample.top_kinds = line.substr(start, line.find_last_not_of('\n') + 1 - start);
  }
  sample.top = std::move(scan.rows);
  return sample;
}

void record_scan(LeakHistory& h, LeakSample sample, double seconds) {
  // Numbered from 0, so after the increment the newest scan is h.scans - 1; the chart's ages rely
  // on that.
  const int scan = h.scans++;
  for (const Proc& p : sample.top) {
    LeakTrack& t = h.by_pid[p.pid];
    t.name = p.comm;
    t.limit = p.limit;
    t.scans.push_back(scan);
    t.counts.push_back(p.fds);
    t.seconds.push_back(seconds);
  }
  for (auto it = h.by_pid.begin(); it != h.by_pid.end();) {
    LeakTrack& t = it->second;
    // Scan numbers ascend, so expired points form a prefix: at scan 130 the point of scan 10 is
    // 120 old and goes, while scan 11 stays. The three vectors share indices and must lose the
    // same prefix.
    size_t old = 0;
    while (old < t.scans.size() && scan - t.scans[old] >= kChartScans) ++old;
    t.scans.erase(t.scans.begin(), t.scans.begin() + static_cast<long>(old));
    t.counts.erase(t.counts.begin(), t.counts.begin() + static_cast<long>(old));
    t.seconds.erase(t.seconds.begin(), t.seconds.begin() + static_cast<long>(old));
    it = t.scans.empty() ? h.by_pid.erase(it) : std::next(it);
  }
  // Moved last, because the loop above still reads sample.top.
  h.last = std::move(sample);
}

bool rate_per_minute(const LeakTrack& t, double& rate) {
  if (t.counts.size() < 2) return false;
  const double span = t.seconds.back() - t.seconds.front();
  if (span <= 0) return false;
  // From 100 to 130 descriptors in 90 seconds gives 30 * 60 / 90 = 20 a minute; a falling count
  // gives a negative rate.
  rate = static_cast<double>(t.counts.back() - t.counts.front()) * 60.0 / span;
  return true;
}

std::string legend_line(int pid, const LeakTrack& t) {
  double rate = 0;
  const bool moving = rate_per_minute(t, rate);
  const std::string per_minute = moving ? fmt("%+.1f/min", rate) : "-";
  // The console's eta over the whole track: its first point as the count
  // before, the time between as the time since.
  Proc p;
  p.fds = static_cast<int>(t.counts.back());
  p.prev = t.counts.front();
  p.limit = t.limit;
  const std::string eta = eta_text(moving ? eta_of(p, t.seconds.back() - t.seconds.front()) : std::nullopt);
  return sanitize_display(
      fmt("%-15.15s %7d %6ld %s %s", t.name.c_str(), pid, t.counts.back(), per_minute.c_str(), eta.c_str()));
}
