#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "owners.h"
#include "proc_files.h"

bool platform_shows(PlatformPart part) { return part != PlatformPart::kHandleTable; }

bool lookup_user(const std::string& name, int& uid) {
  // A number is an id even when no account carries it: processes of
  // containers run as users the host does not list.
  if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() <= 9) {
    uid = std::atoi(name.c_str());
    return true;
  }
  passwd entry;
  passwd* found = nullptr;
  char buf[4096];
  if (getpwnam_r(name.c_str(), &entry, buf, sizeof buf, &found) != 0 || !found) return false;
  uid = static_cast<int>(found->pw_uid);
  return true;
}

std::string user_name(int uid) {
  passwd entry;
  passwd* found = nullptr;
  char buf[4096];
  if (getpwuid_r(static_cast<uid_t>(uid), &entry, buf, sizeof buf, &found) == 0 && found)
    return found->pw_name;
  return std::to_string(uid);
}

std::string read_cgroup(const char* root, int pid) {
  char path[1100];
  std::snprintf(path, sizeof path, "%s/%d/cgroup", root, pid);
  std::FILE* f = std::fopen(path, "re");
  if (!f) return "";
  std::string found;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "0::", 3) != 0) continue;
    found = line + 3;
    if (!found.empty() && found.back() == '\n') found.pop_back();
    break;
  }
  std::fclose(f);
  return found;
}

bool list_fds(const char* root, int pid, std::vector<FdEntry>& entries, std::string& error) {
  char path[1100];
  std::snprintf(path, sizeof path, "%s/%d/fd", root, pid);
  DIR* dir = opendir(path);
  if (!dir) {
    error = std::strerror(errno);
    return false;
  }
  const int fd_dir = dirfd(dir);
  while (dirent* e = readdir(dir)) {
    FdEntry entry;
    if (!parse_pid(e->d_name, entry.fd) && std::strcmp(e->d_name, "0") != 0) continue;
    char target[4096];
    const ssize_t n = readlinkat(fd_dir, e->d_name, target, sizeof target);
    if (n < 0 && errno == ENOENT) continue;  // closed meanwhile
    if (n < 0) {
      // Listing the directory and reading its links are separate rights.
      error = std::strerror(errno);
      closedir(dir);
      entries.clear();
      return false;
    }
    entry.target.assign(target, static_cast<size_t>(n));
    entries.push_back(entry);
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const FdEntry& a, const FdEntry& b) { return a.fd < b.fd; });
  return true;
}
