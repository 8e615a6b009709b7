// What a descriptor is, told from its file's type where the stat through
// its link is allowed, from where the link points otherwise, and for a
// socket from its namespace's tables; the texts of "--types", "--fds" and
// "--fds --summary". Pure functions.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "net_tables.h"
#include "owners.h"

// One descriptor as the reports name it.
struct FdDetail {
  std::string kind = "other";  // dir, file, tcp, pipe, ...
  std::string key;  // what "--types" counts it under: the kind, TCP with its state ("tcp:listen")
  std::string target;  // what "--fds" shows: the link, or the socket's endpoints
  std::string group;  // what "--summary" tells it apart by beside the key: a path, the peer, nothing
};

// `sockets`: the tables of the process's network namespace, null when they
// could not be read (a socket then stays "socket:[inode]").
FdDetail describe_fd(const FdEntry& entry, const SocketTable* sockets);

// How many descriptors under each key.
using KindCounts = std::map<std::string, int>;
KindCounts count_kinds(const std::vector<FdEntry>& entries, const SocketTable* sockets);

// The kinds of one shown row; a process whose descriptors could not be
// read has none.
struct RowKinds {
  bool readable = false;
  KindCounts counts;
};

// "       types: 3 socket, 1 pipe\n": largest count first, then by kind;
// "none" without descriptors, "unreadable" when they could not be read.
std::string render_types_line(const RowKinds& kinds);

// The line of each row, for the table.
std::vector<std::string> types_lines(const std::vector<RowKinds>& kinds);

// The header and one line per descriptor, with control bytes of the target
// shown as "?".
std::string render_fd_listing(const std::vector<FdEntry>& entries, const SocketTable* sockets);

// "--summary": how many descriptors share one key and group.
struct SummaryLine {
  int count = 0;
  std::string key, group;
};

// Most first, ties by key and then group.
std::vector<SummaryLine> summarize(const std::vector<FdEntry>& entries, const SocketTable* sockets);

// "580  tcp:close_wait  -> 10.0.0.5:5432": the counts right-aligned and the
// keys left-aligned to the widest of each, control bytes as "?".
std::string render_summary(const std::vector<SummaryLine>& lines);
