#include "fd_kinds.h"

#include <algorithm>
#include <cstring>

#include "printable.h"
#include "quorvel.h"

namespace {

bool starts(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

bool ends(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  // Without the size test the subtraction would wrap around for a string shorter than the suffix.
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// What one descriptor's kind is decided from.
struct FdFacts {
  const FdEntry& entry;
  const SocketInfo* socket;  // its row in the tables, when it is a socket found there
  bool stat_ok() const { return entry.type != FileType::kUnknown; }
  bool is(FileType t) const { return entry.type == t; }
  bool link(const char* prefix) const { return starts(entry.target, prefix); }
};

// One kind: when a descriptor is of it, and how it is told apart from the
// others of its kind. The first row that matches wins.
struct KindRow {
  const char* name;
  bool (*matches)(const FdFacts&);
  void (*detail)(const FdFacts&, FdDetail&);  // key and target start as the kind and the link
};

void by_path(const FdFacts& f, FdDetail& d) { d.group = f.entry.target; }
void by_kind(const FdFacts&, FdDetail&) {}

// "LOCAL", or "LOCAL -> REMOTE" for a connected socket; the summary keeps
// the peer alone, as the local end of a connection is an ephemeral port.
void endpoints(const SocketInfo& s, FdDetail& d) {
  d.target = d.kind + " " + s.local;
  if (s.remote.empty()) {
    d.group = s.local;
    return;
  }
  d.target += " -> " + s.remote;
  d.group = "-> " + s.remote;
}

void tcp_detail(const FdFacts& f, FdDetail& d) {
  endpoints(*f.socket, d);
  d.key = "tcp:" + f.socket->state;
  d.target += " " + f.socket->state;
}

void ip_detail(const FdFacts& f, FdDetail& d) { endpoints(*f.socket, d); }

void named_detail(const FdFacts& f, FdDetail& d) {
  d.group = f.socket->name;
  d.target = f.socket->name.empty() ? d.kind : d.kind + " " + f.socket->name;
}

template <SocketProto kProto>
bool socket_of(const FdFacts& f) {
  return f.socket && f.socket->proto == kProto;
}

template <const char* kPrefix>
bool link_starts(const FdFacts& f) {
  return f.link(kPrefix);
}

constexpr char kSocket[] = "socket:[", kPipe[] = "pipe:[", kEventfd[] = "anon_inode:[eventfd]",
               kEpoll[] = "anon_inode:[eventpoll]", kInotify[] = "anon_inode:inotify",
               kTimerfd[] = "anon_inode:[timerfd]", kSignalfd[] = "anon_inode:[signalfd]",
               kPidfd[] = "anon_inode:[pidfd]", kPidfs[] = "pidfd:", kAnon[] = "anon_inode:",
               kMemfd[] = "/memfd:";

// A regular file with no name left; without the stat, the kernel's suffix
// is all there is to go by.
bool deleted(const FdFacts& f) {
  if (f.stat_ok()) return f.is(FileType::kRegular) && f.entry.links == 0;
  return f.link("/") && ends(f.entry.target, " (deleted)");
}

bool shm(const FdFacts& f) { return f.is(FileType::kRegular) && f.link("/dev/shm/"); }
bool dir(const FdFacts& f) { return f.is(FileType::kDirectory); }
bool fifo(const FdFacts& f) { return f.is(FileType::kFifo); }
bool device(const FdFacts& f) { return f.stat_ok() ? f.is(FileType::kDevice) : f.link("/dev/"); }
bool file(const FdFacts& f) { return f.stat_ok() ? f.is(FileType::kRegular) : f.link("/"); }
bool any(const FdFacts&) { return true; }

const KindRow kKinds[] = {
    {"tcp", socket_of<SocketProto::kTcp>, tcp_detail},
    {"udp", socket_of<SocketProto::kUdp>, ip_detail},
    {"raw", socket_of<SocketProto::kRaw>, ip_detail},
    {"unix", socket_of<SocketProto::kUnix>, named_detail},
    {"netlink", socket_of<SocketProto::kNetlink>, named_detail},
    {"packet", socket_of<SocketProto::kPacket>, named_detail},
    {"socket", link_starts<kSocket>, by_kind},
    {"pipe", link_starts<kPipe>, by_kind},
    {"eventfd", link_starts<kEventfd>, by_kind},
    {"epoll", link_starts<kEpoll>, by_kind},
    {"inotify", link_starts<kInotify>, by_kind},
    {"timerfd", link_starts<kTimerfd>, by_kind},
    {"signalfd", link_starts<kSignalfd>, by_kind},
    {"pidfd", link_starts<kPidfd>, by_kind},
    {"pidfd", link_starts<kPidfs>, by_kind},  // kernels whose pidfds live in their own file system
    {"anon", link_starts<kAnon>, by_kind},
    {"memfd", link_starts<kMemfd>, by_path},  // a file without a name from birth, never "deleted"
    {"deleted", deleted, by_path},
    {"shm", shm, by_path},
    {"dir", dir, by_path},
    {"fifo", fifo, by_path},
    {"device", device, by_path},
    {"file", file, by_path},
    {"other", any, by_path},
};

}  // namespace

FdDetail describe_fd(const FdEntry& entry, const SocketTable* sockets) {
  const SocketInfo* socket = nullptr;
  if (sockets) {
    const auto found = sockets->find(socket_inode(entry.target));
    if (found != sockets->end()) socket = &found->second;
  }
  FdDetail d;
  if (!entry.kind.empty()) {
    // The system names it (a Windows handle's object type): files by name,
    // the other objects by their type alone.
    d.kind = entry.kind;
    d.key = entry.kind;
    d.target = entry.target;
    d.group = entry.target;
    return d;
  }
  const FdFacts facts{entry, socket};
  for (const KindRow& row : kKinds) {
    if (!row.matches(facts)) continue;
    d.kind = row.name;
    d.key = row.name;
    d.target = entry.target;
    row.detail(facts, d);
    break;
  }
  return d;
}

KindCounts count_kinds(const std::vector<FdEntry>& entries, const SocketTable* sockets) {
  KindCounts counts;
  for (const FdEntry& e : entries) ++counts[describe_fd(e, sockets).key];
  return counts;
}

std::string render_types_line(const RowKinds& kinds) {
  if (!kinds.readable) return "       types: unreadable\n";
  std::vector<std::pair<std::string, int>> sorted(kinds.counts.begin(), kinds.counts.end());
  // Largest count first; the stable sort leaves kinds with equal counts in the order kinds.counts
  // gave them.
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
  // Unreadable entries get a line too, so line i belongs to entry i.
  for (const RowKinds& k : kinds) lines.push_back(render_types_line(k));
  return lines;
}

std::string render_fd_listing(const std::vector<FdEntry>& entries, const SocketTable* sockets) {
  std::string out = "FD     KIND     TARGET\n";
  for (const FdEntry& e : entries) {
    const FdDetail d = describe_fd(e, sockets);
    out += fmt("%-6d %-8s %s\n", e.fd, d.kind.c_str(), printable(d.target).c_str());
  }
  return out;
}

std::vector<SummaryLine> summarize(const std::vector<FdEntry>& entries, const SocketTable* sockets) {
  std::map<std::pair<std::string, std::string>, int> counts;
  for (const FdEntry& e : entries) {
    FdDetail d = describe_fd(e, sockets);
    ++counts[{std::move(d.key), std::move(d.group)}];
  }
  std::vector<SummaryLine> lines;
  for (const auto& c : counts) lines.push_back({c.second, c.first.first, c.first.second});
  std::stable_sort(lines.begin(), lines.end(),
                   [](const SummaryLine& a, const SummaryLine& b) { return a.count > b.count; });
  return lines;
}

std::string render_summary(const std::vector<SummaryLine>& lines) {
  size_t count_width = 1, key_width = 1;
  for (const SummaryLine& l : lines) {
    count_width = std::max(count_width, std::to_string(l.count).size());
    key_width = std::max(key_width, l.key.size());
  }
  std::string out;
  for (const SummaryLine& l : lines) {
    if (l.group.empty())  // a kind told apart by nothing else: no blanks after it
      out += fmt("%*d  %s\n", static_cast<int>(count_width), l.count, l.key.c_str());
    else
      out += fmt("%*d  %-*s  %s\n", static_cast<int>(count_width), l.count, static_cast<int>(key_width),
                 l.key.c_str(), printable(l.group).c_str());
  }
  return out;
}
