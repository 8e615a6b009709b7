// What a descriptor is, told from where its link points, and the texts of
// "--types" and "--fds". Pure functions.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "owners.h"

// The kind of a descriptor whose link reads `target`: socket, pipe,
// eventfd, epoll, inotify, timerfd, signalfd, pidfd, anon, memfd, deleted,
// device, file or other; the first that fits.
const char* fd_kind(const std::string& target);

// How many descriptors of each kind.
using KindCounts = std::map<std::string, int>;
KindCounts count_kinds(const std::vector<FdEntry>& entries);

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
std::string render_fd_listing(const std::vector<FdEntry>& entries);
