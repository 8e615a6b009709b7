#include "fd_diff.h"

#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "atomic_file.h"
#include "csv_common.h"
#include "fd_kinds.h"
#include "fd_listing.h"
#include "owners.h"
#include "printable.h"
#include "proc_table.h"
#include "trend_cache.h"
#include "trend_cache_file.h"
#include "utf8_text.h"

std::string fd_snapshot_path(int pid) {
  const std::string cache = trend_cache_path();
  if (cache.empty()) return "";  // no safe place for the cache: none for this either
  const size_t slash = cache.find_last_of("/\\");
  return cache.substr(0, slash == std::string::npos ? 0 : slash + 1) + fmt("quorvel-fds.%d", pid);
}

std::string format_fd_snapshot(const FdSnapshot& s) {
  std::string text = fmt("# pid %d start %lld\n", s.pid, s.start);
  for (const auto& [fd, d] : s.fds) {
    text += fmt("%d %s ", fd, d.kind.c_str());
    for (char c : d.target) text += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : std::string(1, c);
    text += '\n';
  }
  return text;
}

bool parse_fd_snapshot(const std::string& text, FdSnapshot& s) {
  size_t end = text.find('\n');
  if (end == std::string::npos || std::sscanf(text.c_str(), "# pid %d start %lld", &s.pid, &s.start) != 2)
    return false;
  s.fds.clear();
  for (size_t start = end + 1; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const size_t space = text.find(' ', start);
    const size_t second = space < end ? text.find(' ', space + 1) : std::string::npos;
    int fd;
    if (second >= end || std::sscanf(text.c_str() + start, "%d", &fd) != 1) continue;
    std::string target;
    for (size_t i = second + 1; i < end; ++i) {
      if (text[i] == '\\' && i + 1 < end) {
        ++i;
        target += text[i] == 'n' ? '\n' : text[i];
      } else {
        target += text[i];
      }
    }
    s.fds[fd] = SnapshotFd{text.substr(space + 1, second - space - 1), target};
  }
  return true;
}

namespace {

using Json = nlohmann::ordered_json;

struct Change {
  char sign;  // '+' opened, '-' closed
  int fd;
  SnapshotFd what;
};

// In descriptor order; a reused number's close before its open.
std::vector<Change> changes(const FdSnapshot* before, const FdSnapshot& now) {
  static const std::map<int, SnapshotFd> kNone;
  const std::map<int, SnapshotFd>& old = before ? before->fds : kNone;
  std::vector<Change> out;
  auto o = old.begin();
  auto n = now.fds.begin();
  while (o != old.end() || n != now.fds.end()) {
    if (n == now.fds.end() || (o != old.end() && o->first < n->first)) {
      out.push_back({'-', o->first, o->second});
      ++o;
    } else if (o == old.end() || n->first < o->first) {
      out.push_back({'+', n->first, n->second});
      ++n;
    } else {
      // The same link is the same open file; the kind may read otherwise
      // when its stat was refused once.
      if (o->second.target != n->second.target) {
        out.push_back({'-', o->first, o->second});
        out.push_back({'+', n->first, n->second});
      }
      ++o;
      ++n;
    }
  }
  return out;
}

Json change_object(const Change& c) {
  Json j;
  j["fd"] = c.fd;
  j["kind"] = c.what.kind;
  j["target"] = utf8_text(c.what.target);
  return j;
}

}  // namespace

std::string render_fd_diff(const FdSnapshot* before, const FdSnapshot& now, OutputFormat format,
                           const std::string& time) {
  const std::vector<Change> list = changes(before, now);
  if (format == OutputFormat::kTable) {
    std::string out = "  FD     KIND     TARGET\n";
    for (const Change& c : list)
      out += fmt("%c %-6d %-8s %s\n", c.sign, c.fd, c.what.kind.c_str(), printable(c.what.target).c_str());
    return out;
  }
  Json doc;
  doc["schema"] = 1;
  doc["time"] = time;
  doc["pid"] = now.pid;
  doc["earlier_snapshot"] = before != nullptr;
  Json opened = Json::array(), closed = Json::array();
  for (const Change& c : list) (c.sign == '+' ? opened : closed).push_back(change_object(c));
  doc["opened"] = std::move(opened);
  doc["closed"] = std::move(closed);
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

Result fd_diff_result(const char* root, int pid, OutputFormat format, FdSnapshot* previous) {
  Result r;
  FdSnapshot now;
  now.pid = pid;
  now.start = read_proc_start(root, pid);
  std::vector<FdEntry> entries;
  if (!read_fds_of(root, pid, entries, r)) return r;
  // Kinds from the file where its stat is allowed, as "--fds" tells them;
  // targets as the links read, which name the open file itself.
  for (const FdEntry& e : entries) now.fds[e.fd] = SnapshotFd{describe_fd(e, nullptr).kind, e.target};

  const std::string path = fd_snapshot_path(pid);
  FdSnapshot stored;
  const FdSnapshot* before = nullptr;
  // The snapshot of an earlier process with this id is no history.
  if (previous && previous->pid == pid) {
    if (previous->start == now.start) before = previous;
  } else {
    std::string text;
    if (!path.empty() && read_trend_cache_file(path, text) && parse_fd_snapshot(text, stored) &&
        stored.pid == pid && stored.start == now.start)
      before = &stored;
  }
  if (!before)
    r.err.push_back(fmt("quorvel: no earlier snapshot of process %d: every descriptor is listed as opened", pid));
  r.out = render_fd_diff(before, now, format, pv_utc_timestamp());
  // What it holds is its owner's business: the file is for this user alone.
  // Like the cache, whatever was planted at the name is replaced, never
  // written through.
  if (!path.empty()) {
    pv_make_parent_dirs(path);
    std::string error;
    pv_replace_file(path, format_fd_snapshot(now), 0600, error, PvReplaceAt::kAnyFile);
  }
  if (previous) *previous = now;
  return r;
}
