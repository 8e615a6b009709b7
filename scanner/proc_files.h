// The text of a process's files, as the kernel writes them. Pure functions,
// shared by both platforms' readers and fed to the fuzzers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "quorvel.h"

// "comm" without the line feed that ends it, at most 255 bytes and cut at a
// NUL byte, into `row.comm`.
void parse_comm(const std::string& text, Proc& row);

// The soft and hard limit of the "Max open files" line of "limits", into
// `row.limit` and `row.hard_limit`; 0 for "unlimited", a missing line or a
// value that is no int.
void parse_limits(const std::string& text, Proc& row);

// The first and third numbers of "/proc/sys/fs/file-nr": allocated file
// handles and the system's maximum. False (both left alone) when the text
// does not begin with three numbers.
bool parse_file_nr(const std::string& text, long long& allocated, long long& max);

// Field 22 of "stat", the start time in clock ticks after boot, into
// `start`. The name in field 2 may hold spaces and ")", so the fields are
// counted from the last ")". False (start left alone) when there is none.
bool parse_start_time(const std::string& text, long long& start);

// The first number of "uptime": seconds since boot. False when there is none.
bool parse_uptime(const std::string& text, double& seconds);

// A process id: the whole name is decimal digits and the value fits an int
// above 0. Anything else in a process table ("self", "12x") is no process.
bool parse_pid(const char* name, int& pid);

// Whether the last mount of device `major`:`minor` in "mountinfo" is a
// process file system mounted with "hidepid" ("1", "2", "4", "noaccess",
// "invisible", "ptraceable"; not "0" or "off"); `exempt_gid` gets the group
// of its "gid=" option, or -1.
bool parse_hidepid(const std::string& mountinfo, unsigned major, unsigned minor, long& exempt_gid);

// Whether bit `bit` is set in the hexadecimal mask of the "status" line
// beginning with `key` ("CapEff:").
bool parse_capability(const std::string& status, const char* key, int bit);

// Whether "stat" is that of a kernel thread (PF_KTHREAD among the flags,
// its ninth field, counted after the name in parentheses, which may hold
// blanks and parentheses itself).
bool parse_kernel_thread(const std::string& stat);

// The lines of a "cgroup" file, "ID:CONTROLLERS:PATH" each: which
// hierarchy a line is of ("0::" the unified one, "name=systemd" systemd's,
// any other list of controllers a controller's; a line without
// controllers and another id is none of them), its controllers and path.
enum class CgroupHierarchy { kUnified, kSystemd, kController, kOther };
struct CgroupLine {
  CgroupHierarchy hierarchy = CgroupHierarchy::kOther;
  std::string controllers, path;
};
std::vector<CgroupLine> cgroup_lines(const std::string& text);

// The group of a "cgroup" file's "ID:CONTROLLERS:PATH" lines: the unified
// hierarchy's ("0::") where it names one below "/", else the "name=systemd"
// hierarchy's, else the first named controller's; empty when none.
std::string parse_cgroup(const std::string& text);

// How many bytes of a process's file the readers take: "comm" is one short
// line, "limits" a table of about 1.5 KB.
constexpr size_t kCommBytes = 256;
constexpr size_t kLimitsBytes = 8192;
// "mountinfo" grows with the mounts (a container host has thousands);
// "status" is about 1.5 KB, its capabilities in the first half.
constexpr size_t kMountinfoBytes = 1 << 20;
constexpr size_t kStatusBytes = 4096;
constexpr size_t kStatBytes = 1024;
constexpr size_t kCgroupBytes = 16384;  // a line per hierarchy, each path as deep as its groups  // a 64-bit kernel's line is about 350 bytes
// A command line is as long as its owner made it; a row shows the start.
constexpr size_t kCmdlineBytes = 65536;
