#include "trend_cache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "atomic_file.h"
#include "csv_common.h"
#include "platform.h"
#include "trend_cache_file.h"

std::string trend_cache_path() {
  const std::optional<std::string> home = pv_getenv("HOME");
  const std::string path =
      home ? *home + "/.cache/plendor/quorvel.cache" : trend_cache_without_home();
  // A cut path would be another file's name: one that does not fit gets no
  // cache at all.
  return path.size() > kTrendCachePathMax ? std::string() : path;
}

namespace {

// "# scanned TIME uptime SECONDS": only the uptime matters to a reader; the
// time is for whoever opens the file.
void parse_time_line(const std::string& line, TrendHistory& history) {
  const size_t at = line.find(" uptime ");
  if (at == std::string::npos) return;
  double uptime;
  if (std::sscanf(line.c_str() + at + 8, "%lf", &uptime) == 1 && uptime >= 0 && uptime < 1e12)
    history.uptime = uptime;
}

std::string entry_line(int pid, const TrendEntry& e) {
  return e.start >= 0 ? fmt("%d %ld %lld\n", pid, e.count, e.start) : fmt("%d %ld\n", pid, e.count);
}

}  // namespace

TrendHistory parse_trend_cache(const std::string& text) {
  TrendHistory history;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    int pid;
    TrendEntry e;
    long long started;
    const int got = std::sscanf(line.c_str(), "%d %ld %lld", &pid, &e.count, &started);
    if (start == 0 && line[0] == '#') parse_time_line(line, history);
    if (got >= 2) {
      if (got == 3 && started >= 0) e.start = started;
      history.rows.emplace(pid, e);
    }
    start = end + 1;
  }
  return history;
}

TrendHistory trend_cache_load(const std::string& path) {
  std::string text;
  if (path.empty() || !read_trend_cache_file(path, text)) return {};
  return parse_trend_cache(text);
}

TrendHistory history_of(const std::vector<Proc>& rows, double uptime) {
  TrendHistory h;
  h.uptime = uptime;
  for (const Proc& p : rows) h.rows.emplace(p.pid, TrendEntry{p.fds, p.start});
  return h;
}

void trend_cache_write(const std::string& path, const std::vector<Proc>& rows,
                       const TrendHistory& kept, const std::string& time, double uptime) {
  if (path.empty()) return;
  std::string text;
  if (uptime >= 0) text = fmt("# scanned %s uptime %.2f\n", time.empty() ? "-" : time.c_str(), uptime);
  std::unordered_set<int> written;
  for (const Proc& p : rows) {
    text += entry_line(p.pid, TrendEntry{p.fds, p.start});
    if (!kept.rows.empty()) written.insert(p.pid);
  }
  // The map has lost the old file's order: the kept lines follow by pid.
  std::vector<std::pair<int, TrendEntry>> rest;
  for (const auto& [pid, entry] : kept.rows)
    if (!written.count(pid)) rest.emplace_back(pid, entry);
  std::sort(rest.begin(), rest.end(),
            [](const std::pair<int, TrendEntry>& a, const std::pair<int, TrendEntry>& b) { return a.first < b.first; });
  for (const auto& [pid, entry] : rest) text += entry_line(pid, entry);
  // Concurrent runs each replace the whole file, so the cache is always one
  // run's; a link, FIFO or device at the name is replaced, not written
  // through, and in a sticky /tmp another user's file stays theirs (the
  // rename is refused there).
  pv_make_parent_dirs(path);
  std::string err;
  pv_replace_file(path, text, 0644, err, PvReplaceAt::kAnyFile);
}

double seconds_since(const TrendHistory& history, double uptime) {
  if (history.uptime < 0 || uptime < 0 || uptime <= history.uptime) return -1;
  return uptime - history.uptime;
}

void apply_trend(const TrendHistory& history, std::vector<Proc>& rows, double uptime) {
  // Start times count from the boot: those of an earlier boot say nothing.
  const bool earlier_boot = history.uptime >= 0 && uptime >= 0 && history.uptime > uptime;
  for (Proc& p : rows) {
    if (earlier_boot) {
      p.prev = -1;
      continue;
    }
    const auto found = history.rows.find(p.pid);
    // A start time on only one side (an older cache, an unreadable "stat")
    // cannot tell two processes apart: the id decides, as it always did.
    const bool same = found != history.rows.end() &&
                      (found->second.start < 0 || p.start < 0 || found->second.start == p.start);
    p.prev = same ? found->second.count : -1;
  }
}
