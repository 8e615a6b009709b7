#include "fd_kinds.h"

#include <algorithm>
#include <cstring>

#include "printable.h"
#include "quorvel.h"

namespace {

bool starts(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

bool ends(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

const char* fd_kind(const std::string& target) {
  static const struct {
    const char* prefix;
    const char* kind;
  } kPrefixes[] = {
      {"socket:[", "socket"},
      {"pipe:[", "pipe"},
      {"anon_inode:[eventfd]", "eventfd"},
      {"anon_inode:[eventpoll]", "epoll"},
      {"anon_inode:inotify", "inotify"},
      {"anon_inode:[timerfd]", "timerfd"},
      {"anon_inode:[signalfd]", "signalfd"},
      {"anon_inode:[pidfd]", "pidfd"},
      {"pidfd:", "pidfd"},  // kernels whose pidfds live in their own file system
      {"anon_inode:", "anon"},
      {"/memfd:", "memfd"},
  };
  for (const auto& p : kPrefixes)
    if (starts(target, p.prefix)) return p.kind;
  if (!starts(target, "/")) return "other";
  if (ends(target, " (deleted)")) return "deleted";
  if (starts(target, "/dev/")) return "device";
  return "file";
}

namespace {

const char* kind_of(const FdEntry& e) { return e.kind.empty() ? fd_kind(e.target) : e.kind.c_str(); }

}  // namespace

KindCounts count_kinds(const std::vector<FdEntry>& entries) {
  KindCounts counts;
  for (const FdEntry& e : entries) ++counts[kind_of(e)];
  return counts;
}

std::string render_types_line(const RowKinds& kinds) {
  if (!kinds.readable) return "       types: unreadable\n";
  std::vector<std::pair<std::string, int>> sorted(kinds.counts.begin(), kinds.counts.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const std::pair<std::string, int>& a, const std::pair<std::string, int>& b) {
                     return a.second > b.second;
                   });
  if (sorted.empty()) return "       types: none\n";
  std::string line = "       types: ";
  for (size_t i = 0; i < sorted.size(); ++i)
    line += fmt("%s%d %s", i ? ", " : "", sorted[i].second, sorted[i].first.c_str());
  return line + "\n";
}

std::vector<std::string> types_lines(const std::vector<RowKinds>& kinds) {
  std::vector<std::string> lines;
  for (const RowKinds& k : kinds) lines.push_back(render_types_line(k));
  return lines;
}

std::string render_fd_listing(const std::vector<FdEntry>& entries) {
  std::string out = "FD     KIND     TARGET\n";
  for (const FdEntry& e : entries)
    out += fmt("%-6d %-8s %s\n", e.fd, kind_of(e), printable(e.target).c_str());
  return out;
}
