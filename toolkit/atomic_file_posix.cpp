#include "atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "temp_names.h"

namespace {

bool write_all(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// "a FIFO, not a regular file" and the like, for a refusal.
const char* not_regular(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link, not a regular file";
  if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
  if (S_ISCHR(mode)) return "a character device, not a regular file";
  if (S_ISBLK(mode)) return "a block device, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  return "not a regular file";
}

// Removes the regular files of ours that a killed run left under `prefix`
// in the directory, once they are old enough to belong to no live run.
void remove_stale(int dir, const std::string& prefix) {
  const int list_fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) return;
  DIR* list = fdopendir(list_fd);
  if (!list) {
    close(list_fd);
    return;
  }
  const time_t now = std::time(nullptr);
  while (const dirent* e = readdir(list)) {
    if (!pv_is_temp_name(e->d_name, prefix)) continue;
    struct stat st;
    if (fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == geteuid() && now - st.st_mtime > kPvStaleTempSeconds)
      unlinkat(dir, e->d_name, 0);
  }
  closedir(list);
}

// A new file, mode 0600, under a free name of `prefix`; the name in `temp`.
int create_named(int dir, const std::string& prefix, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = pv_temp_name(prefix);
    const int fd =
        openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the unnamed file `fd` a free name of `prefix` (in `temp`) so that
// it can be renamed over the target: linkat cannot replace a name.
bool link_unnamed(int fd, int dir, const std::string& prefix, std::string& temp) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = pv_temp_name(prefix);
    // AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH; the /proc link does not.
    if (linkat(fd, "", dir, temp.c_str(), AT_EMPTY_PATH) == 0 ||
        linkat(AT_FDCWD, self.c_str(), dir, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// The text with its mode, flushed to disk.
bool fill(int fd, const std::string& text, unsigned mode) {
  return write_all(fd, text) && fsync(fd) == 0 && fchmod(fd, static_cast<mode_t>(mode)) == 0;
}

// The file at `base` in `dir`, replaced by the temporary's content. Nothing
// of ours is left on failure.
PvReplaced write_and_rename(int dir, const std::string& base, const std::string& text,
                            unsigned mode, std::string& err) {
  const std::string prefix = pv_temp_prefix(base);
  remove_stale(dir, prefix);
  // Unnamed, a temporary can never be left behind by a killed run. Where
  // the file system has no O_TMPFILE, or the file cannot be given a name
  // for the rename (no /proc), it is named from the start.
  std::string temp;
  int fd = openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  bool ok = fd >= 0 && fill(fd, text, mode);
  int saved = errno;
  if (fd >= 0 && ok && !link_unnamed(fd, dir, prefix, temp)) {
    close(fd);
    fd = -1;
  }
  if (fd < 0) {
    fd = create_named(dir, prefix, temp);
    if (fd < 0) {
      err = std::strerror(errno);
      return PvReplaced::kFailed;
    }
    ok = fill(fd, text, mode);
    saved = errno;
  }
  if (close(fd) != 0 && ok) ok = false, saved = errno;
  if (ok && renameat(dir, temp.c_str(), dir, base.c_str()) != 0) ok = false, saved = errno;
  if (!ok) {
    if (!temp.empty()) unlinkat(dir, temp.c_str(), 0);
    err = std::strerror(saved);
    return PvReplaced::kFailed;
  }
  return PvReplaced::kDone;
}

}  // namespace

PvReplaced pv_replace_file(const std::string& path, const std::string& text, unsigned mode,
                           std::string& err, PvReplaceAt at) {
  // "DIR/" names a directory, which no file replaces.
  if (path.empty() || path.back() == '/') {
    err = std::strerror(path.empty() ? ENOENT : EISDIR);
    return PvReplaced::kFailed;
  }
  const size_t slash = path.rfind('/');
  const std::string dir_path =
      slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // Everything below is relative to the directory, so the check, the
  // temporary and the rename all see the same one.
  const int dir = open(dir_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    err = std::strerror(errno);
    return PvReplaced::kFailed;
  }
  PvReplaced result = PvReplaced::kDone;
  struct stat st;
  if (fstatat(dir, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode)) {
      err = std::strerror(EISDIR);
      result = PvReplaced::kFailed;
    } else if (!S_ISREG(st.st_mode) && at == PvReplaceAt::kRegularOnly) {
      err = not_regular(st.st_mode);
      result = PvReplaced::kRefused;
    }
  } else if (errno != ENOENT) {
    err = std::strerror(errno);
    result = PvReplaced::kFailed;
  }
  if (result == PvReplaced::kDone) result = write_and_rename(dir, base, text, mode, err);
  close(dir);
  return result;
}
