#include "owners.h"

#include "handle_table.h"

// Wine shows the Linux process table through drive Z:, but its C runtime
// has no owners, and descriptor links are no links there. The handle
// table's handles have kinds: where it stands in for a process table that
// is not there (Windows itself), they are the descriptors' targets.
bool platform_shows(PlatformPart part) {
  switch (part) {
    case PlatformPart::kOwners:
    case PlatformPart::kCgroups:
      return false;
    case PlatformPart::kDescriptorTargets:
      return is_handle_table(table_root("/proc", false));
    case PlatformPart::kHandleTable:
    case PlatformPart::kGuiObjects:
      return true;
  }
  return false;
}

// The options that would call these are refused before any scan.
bool lookup_user(const std::string&, int&) { return false; }
int own_user() { return -1; }
std::string user_name(int uid) { return std::to_string(uid); }
std::string read_cgroup(const char*, int) { return ""; }
bool list_fds(const char* root, int pid, std::vector<FdEntry>& entries, std::string& error,
              bool (*)(const std::string&)) {
  if (is_handle_table(root)) return list_handles(pid, entries, error);
  error = "not available in this build";
  return false;
}
std::string net_namespace(const char*, int) { return ""; }
bool read_net_file(const char*, int, const char*, std::string&) { return false; }
