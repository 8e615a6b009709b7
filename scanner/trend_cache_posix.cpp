#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "csv_common.h"
#include "trend_cache_file.h"

// Without HOME the cache is a fixed name in /tmp, where another user may
// have planted a link to one of our files, a FIFO or a file of their own.
// Only a regular file of our own, reached without following a link and
// without waiting for a writer, is read or rewritten: anything else is no
// history.
static int open_own_file(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return -1;
  }
  return fd;
}

bool read_trend_cache_file(const std::string& path, std::string& text) {
  int fd = open_own_file(path, O_RDONLY);
  if (fd < 0) return false;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fd);
  return true;
}

void write_trend_cache_file(const std::string& path, const std::string& text) {
  pv_make_parent_dirs(path);
  int fd = open_own_file(path, O_WRONLY | O_CREAT);
  if (fd < 0) return;
  if (ftruncate(fd, 0) != 0) {
    close(fd);
    return;
  }
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
}
