#include "owners.h"

// Wine shows the Linux process table through drive Z:, but its C runtime
// has no owners, and descriptor links are no links there.
bool platform_shows(PlatformPart part) {
  switch (part) {
    case PlatformPart::kOwners:
    case PlatformPart::kCgroups:
    case PlatformPart::kDescriptorTargets:
      return false;
  }
  return false;
}

// The options that would call these are refused before any scan.
bool lookup_user(const std::string&, int&) { return false; }
std::string user_name(int uid) { return std::to_string(uid); }
std::string read_cgroup(const char*, int) { return ""; }
bool list_fds(const char*, int, std::vector<FdEntry>&, std::string& error, bool (*)(const std::string&)) {
  error = "not available in this build";
  return false;
}
std::string net_namespace(const char*, int) { return ""; }
bool read_net_file(const char*, int, const char*, std::string&) { return false; }
