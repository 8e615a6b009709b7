// The trend cache's text: any bytes give a history, and every entry is a
// line's leading "PID COUNT [START]" with the first line of a pid winning.
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixture.h"
#include "trend_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const TrendHistory history = parse_trend_cache(text);
  // Every line yields at most one entry.
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  if (history.rows.size() > lines + 1) abort();
  // What the program writes back reads as the same history.
  std::vector<Proc> rows;
  for (const auto& [pid, entry] : history.rows) {
    Proc p;
    p.pid = pid;
    p.fds = static_cast<int>(entry.count);
    p.start = entry.start;
    if (p.fds == entry.count) rows.push_back(p);
  }
  static const std::string cache = fuzz_workdir() + "/quorvel.cache";
  trend_cache_write(cache, rows, {}, "2027-01-02T08:00:00Z", history.uptime);
  const TrendHistory back = trend_cache_load(cache);
  if (back.rows.size() != rows.size()) abort();
  for (const Proc& p : rows)
    if (!(back.rows.at(p.pid) == TrendEntry{p.fds, p.start})) abort();
  // The time survives to the hundredth the file keeps.
  if ((back.uptime < 0) != (history.uptime < 0) || std::fabs(back.uptime - history.uptime) > 0.006) abort();
  return 0;
}
