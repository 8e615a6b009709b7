#include "trend_cache.h"

#include <algorithm>
#include <cstdio>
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

TrendHistory parse_trend_cache(const std::string& text) {
  TrendHistory history;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    int pid;
    long count;
    if (std::sscanf(line.c_str(), "%d %ld", &pid, &count) == 2) history.emplace(pid, count);
    start = end + 1;
  }
  return history;
}

TrendHistory trend_cache_load(const std::string& path) {
  std::string text;
  if (path.empty() || !read_trend_cache_file(path, text)) return {};
  return parse_trend_cache(text);
}

void trend_cache_write(const std::string& path, const std::vector<Proc>& rows,
                       const TrendHistory& kept) {
  if (path.empty()) return;
  std::string text;
  std::unordered_set<int> written;
  for (const Proc& p : rows) {
    text += fmt("%d %ld\n", p.pid, static_cast<long>(p.fds));
    if (!kept.empty()) written.insert(p.pid);
  }
  // The map has lost the old file's order: the kept lines follow by pid.
  std::vector<std::pair<int, long>> rest;
  for (const auto& [pid, count] : kept)
    if (!written.count(pid)) rest.emplace_back(pid, count);
  std::sort(rest.begin(), rest.end());
  for (const auto& [pid, count] : rest) text += fmt("%d %ld\n", pid, count);
  // Concurrent runs each replace the whole file, so the cache is always one
  // run's; a link, FIFO or device at the name is replaced, not written
  // through, and in a sticky /tmp another user's file stays theirs (the
  // rename is refused there).
  pv_make_parent_dirs(path);
  std::string err;
  pv_replace_file(path, text, 0644, err, PvReplaceAt::kAnyFile);
}

void apply_trend(const TrendHistory& history, std::vector<Proc>& rows, int shown) {
  for (int i = 0; i < shown; ++i) {
    Proc& p = rows[static_cast<size_t>(i)];
    const auto found = history.find(p.pid);
    p.prev = found == history.end() ? -1 : found->second;
  }
}
