// What a platform can tell of a process beyond its count, name and limits:
// its owner, its cgroup and its descriptors' targets. One implementation per
// platform (owners_linux.cpp, owners_win32.cpp).
#pragma once

#include <string>
#include <vector>

// The parts a platform may lack; the options that need one are refused
// where it is missing.
enum class PlatformPart { kOwners, kCgroups, kDescriptorTargets, kHandleTable };
bool platform_shows(PlatformPart part);

// The user id of a name, or of a number written in decimal. False when no
// such user exists.
bool lookup_user(const std::string& name, int& uid);

// The name of a user id, or the number itself when it has none.
std::string user_name(int uid);

// The unified-hierarchy ("0::") path of "PID/cgroup" below `root`; empty
// when unreadable.
std::string read_cgroup(const char* root, int pid);

// One open descriptor: its number and where its link points. A kind the
// system itself names (a Windows handle's object type) comes in `kind`;
// otherwise the kind is told from the target.
struct FdEntry {
  int fd = 0;
  std::string target;
  std::string kind;
};

// The descriptors of process `pid` below `root` in descriptor order. False
// with the system's error text when the process cannot be read.
bool list_fds(const char* root, int pid, std::vector<FdEntry>& entries, std::string& error);
