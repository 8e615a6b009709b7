// What a platform can tell of a process beyond its count, name and limits:
// its owner, its cgroup and its descriptors' targets. One implementation per
// platform (owners_linux.cpp, owners_win32.cpp).
#pragma once

#include <string>
#include <vector>

// The parts a platform may lack; the options that need one are refused
// where it is missing.
enum class PlatformPart { kOwners, kCgroups, kDescriptorTargets, kHandleTable, kGuiObjects };
bool platform_shows(PlatformPart part);

// The user id of a name, or of a number written in decimal. False when no
// such user exists.
bool lookup_user(const std::string& name, int& uid);

// Our own effective user id; -1 where the platform has no owners.
int own_user();

// A Windows process's GDI and USER objects, each with a quota of its own
// (10,000 by default) that leaking desktop programs run into. False where
// the platform has none or the process cannot be asked.
bool read_gui_objects(int pid, long long& gdi, long long& user);

// The name of a user id, or the number itself when it has none.
std::string user_name(int uid);

// The group of "PID/cgroup" below `root`: the unified hierarchy's ("0::")
// where it names one below "/", else the "name=systemd" hierarchy's, else
// the first named controller's; empty when unreadable.
std::string read_cgroup(const char* root, int pid);

// What a descriptor's file is, from a stat through its link.
enum class FileType { kUnknown, kDirectory, kRegular, kDevice, kFifo, kSocket, kOther };

// One open descriptor: its number, where its link points and, where the
// stat through the link is allowed, its file's type, links and size. A kind
// the system itself names (a Windows handle's object type) comes in `kind`;
// otherwise the kind is told from the file and the target.
struct FdEntry {
  int fd = 0;
  std::string target;
  std::string kind{};  // given, so a brace list of fd and target alone leaves it empty
  FileType type = FileType::kUnknown;  // kUnknown: the stat was refused
  long long links = -1;
  long long size = -1;
  unsigned long long device = 0, inode = 0;  // which file it is, for files held more than once
};

// The descriptors of process `pid` below `root` in descriptor order. False
// with the system's error text when the process cannot be read. With
// `stat_when`, only the descriptors whose link it admits are looked at
// through a stat; the others keep only their link.
bool list_fds(const char* root, int pid, std::vector<FdEntry>& entries, std::string& error,
              bool (*stat_when)(const std::string& target) = nullptr);

// Which network namespace process `pid` is in ("net:[4026531840]"); empty
// when that cannot be read.
std::string net_namespace(const char* root, int pid);

// The whole of "PID/net/NAME" below `root`. False when it cannot be read.
bool read_net_file(const char* root, int pid, const char* name, std::string& text);
