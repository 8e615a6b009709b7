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

bool platform_shows(PlatformPart part) {
  return part != PlatformPart::kHandleTable && part != PlatformPart::kGuiObjects;
}

bool read_gui_objects(int, long long&, long long&) { return false; }

bool lookup_user(const std::string& name, int& uid) {
  // A number is an id even when no account carries it: processes of
  // containers run as users the host does not list.
  if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() <= 9) {
    // At most nine digits reach this point, so the largest value, 999999999, fits an int.
    uid = std::atoi(name.c_str());
    return true;
  }
  passwd entry;
  passwd* found = nullptr;
  char buf[4096];
  // A missing account is reported as success with a null result, so both need testing.
  if (getpwnam_r(name.c_str(), &entry, buf, sizeof buf, &found) != 0 || !found) return false;
  uid = static_cast<int>(found->pw_uid);
  return true;
}

int own_user() { return static_cast<int>(geteuid()); }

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
  std::string text(kCgroupBytes, '\0');
  text.resize(std::fread(&text[0], 1, text.size(), f));
  std::fclose(f);
  return parse_cgroup(text);
}

namespace {

// The file behind descriptor `name` of the open "PID/fd" directory: the
// kernel follows the link to the open file itself, deleted or not.
void describe_file(int fd_dir, const char* name, FdEntry& entry) {
  struct stat st;
  if (fstatat(fd_dir, name, &st, 0) != 0) return;  // the link's own text must do
  switch (st.st_mode & S_IFMT) {
    case S_IFDIR: entry.type = FileType::kDirectory; break;
    case S_IFREG: entry.type = FileType::kRegular; break;
    case S_IFCHR:
    case S_IFBLK: entry.type = FileType::kDevice; break;
    case S_IFIFO: entry.type = FileType::kFifo; break;
    case S_IFSOCK: entry.type = FileType::kSocket; break;
    default: entry.type = FileType::kOther; break;
  }
  entry.links = static_cast<long long>(st.st_nlink);
  entry.size = static_cast<long long>(st.st_size);
  entry.device = static_cast<unsigned long long>(st.st_dev);
  entry.inode = static_cast<unsigned long long>(st.st_ino);
}

}  // namespace

bool list_fds(const char* root, int pid, std::vector<FdEntry>& entries, std::string& error,
              bool (*stat_when)(const std::string& target)) {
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
    if (!stat_when || stat_when(entry.target)) describe_file(fd_dir, e->d_name, entry);
    entries.push_back(entry);
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const FdEntry& a, const FdEntry& b) { return a.fd < b.fd; });
  return true;
}

std::string net_namespace(const char* root, int pid) {
  char path[1100], target[256];
  std::snprintf(path, sizeof path, "%s/%d/ns/net", root, pid);
  const ssize_t n = readlink(path, target, sizeof target);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

bool read_net_file(const char* root, int pid, const char* name, std::string& text) {
  char path[1100];
  std::snprintf(path, sizeof path, "%s/%d/net/%s", root, pid, name);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  text.clear();
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fd);
  return n == 0;
}
