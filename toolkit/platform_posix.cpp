#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform.h"

std::FILE* pv_fopen(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

// The process umask narrows 0777.
bool pv_mkdir(const std::string& dir) { return mkdir(dir.c_str(), 0777) == 0; }

bool pv_is_dir_separator(char c) { return c == '/'; }

std::optional<std::string> pv_getenv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

std::tm pv_gmtime(std::time_t t) {
  std::tm utc{};
  // gmtime_r fills the caller's struct rather than a static one shared between threads.
  gmtime_r(&t, &utc);
  return utc;
}

PvOpened pv_open_regular(const std::string& path, const char* mode) {
  PvOpened opened;
  const bool append = mode[0] == 'a';
  // A device is not opened at all: opening one can act (a tape rewinds).
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    opened.not_regular = true;
    return opened;
  }
  const int flags = (append ? O_WRONLY | O_APPEND | O_CREAT : O_RDONLY) | O_NOFOLLOW |
                    O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) {
    // A link planted after the look above.
    opened.not_regular = errno == ELOOP;
    return opened;
  }
  const bool known = fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    const int why = known ? EISDIR : errno;
    opened.not_regular = known && !S_ISDIR(st.st_mode);
    close(fd);
    errno = why;
    return opened;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  opened.f = fdopen(fd, mode);
  if (!opened.f) close(fd);
  return opened;
}
