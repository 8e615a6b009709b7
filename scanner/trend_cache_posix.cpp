#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "trend_cache_file.h"

// Without HOME the cache is a fixed name in /tmp, where another user may
// have planted a link to one of our files, a FIFO or a file of their own.
// Only a regular file of our own, reached without following a link and
// without waiting for a writer, is read: anything else is no history.
static int open_own_file(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return -1;
  }
  return fd;
}

// A fixed name, shared by every user: hence the care below.
std::string trend_cache_without_home() { return "/tmp/quorvel.cache"; }

bool read_trend_cache_file(const std::string& path, std::string& text) {
  int fd = open_own_file(path);
  if (fd < 0) return false;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fd);
  return true;
}
