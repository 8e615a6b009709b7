/*
 * Writes the text to a mkstemp file beside the target and lets rename switch the name; any failure
 * once that file exists unlinks it before returning.
 */
#include "atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

bool pv_replace_file(const std::string& path, const std::string& text, unsigned mode,
                     std::string& err) {
  const size_t slash = path.rfind('/');
  // A bare name gives an empty dir, so the temporary lands in the current directory; "a/b" gives
  // "a/.b.XXXXXX". rename cannot cross file systems.
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // A hidden name that no reader of the directory mistakes for the file.
  std::string temp = dir + "." + base + ".XXXXXX";
  int fd = mkstemp(&temp[0]);
  if (fd < 0) {
    err = std::strerror(errno);
    return false;
  }
  // The sync comes before the rename, or a crash could leave the name on content not yet on disk.
  // mkstemp creates the file with mode 0600, hence the fchmod.
  const bool written = write_all(fd, text) && fsync(fd) == 0 &&
                       fchmod(fd, static_cast<mode_t>(mode)) == 0;
  // Saved because close may overwrite errno.
  const int write_errno = errno;
  if (close(fd) != 0 || !written) {
    err = std::strerror(written ? errno : write_errno);
    unlink(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    err = std::strerror(errno);
    unlink(temp.c_str());
    return false;
  }
  return true;
}
