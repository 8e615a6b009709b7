// The per-user file of last run's descriptor counts behind the trend column:
// a first line "# scanned TIME uptime SECONDS" with the scan's time, then one
// "%d %ld %lld\n" line per process (id, count, start time), in report order.
// Readers that know only "%d %ld" skip the first line and the start times.
// Loaded once and saved once per run; one implementation of the file access
// per platform (trend_cache_posix.cpp, trend_cache_win32.cpp).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "quorvel.h"

// What a process had at the previous scan.
struct TrendEntry {
  long count = 0;
  long long start = -1;  // its start time; -1 from a cache that did not store it
  bool operator==(const TrendEntry& o) const { return count == o.count && start == o.start; }
};

// The previous scan: each process id's entry, and the table's uptime then.
struct TrendHistory {
  std::unordered_map<int, TrendEntry> rows;
  double uptime = -1;  // -1 unknown (a cache without the time line)
  bool operator==(const TrendHistory& o) const { return rows == o.rows && uptime == o.uptime; }
};

// The longest cache path in bytes.
constexpr size_t kTrendCachePathMax = 1023;

// "$HOME/.cache/plendor/quorvel.cache"; without HOME "/tmp/quorvel.cache",
// on Windows "%LOCALAPPDATA%\plendor\quorvel.cache"; empty (no cache: it is
// neither read nor written) when the path is longer than kTrendCachePathMax.
std::string trend_cache_path();

// The cache's history; empty when there is no cache or it cannot be read.
TrendHistory trend_cache_load(const std::string& path);

// The history of a cache's text; the first line of a process wins, lines
// that do not begin "PID COUNT" are skipped.
TrendHistory parse_trend_cache(const std::string& text);

// The history a scan leaves for the next one to compare with.
TrendHistory history_of(const std::vector<Proc>& rows, double uptime);

// Replaces the cache with the entries of `rows` (scanned at `time`, UTC, and
// the table's `uptime`), followed by those of `kept` for the processes that
// are not among the rows (a filtered run keeps the history of the processes
// it did not look at). Every failure is silent.
void trend_cache_write(const std::string& path, const std::vector<Proc>& rows,
                       const TrendHistory& kept = {}, const std::string& time = "",
                       double uptime = -1);

// The seconds from `history`'s scan to one at `uptime`; -1 when either time
// is unknown or the history is not older (it is from before a reboot).
double seconds_since(const TrendHistory& history, double uptime);

// Sets `prev` of every row of a scan at `uptime` from `history`: -1 where
// the process is new, that is, its id is not there or is there with another
// start time, and for every row when the history is from before a reboot.
void apply_trend(const TrendHistory& history, std::vector<Proc>& rows, double uptime);
