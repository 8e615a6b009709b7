#include "trend_cache.h"

#include <cstdio>
#include <cstdlib>

#include "csv_common.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

std::string trend_cache_path() {
  const char* home = std::getenv("HOME");
  std::string path = home ? fmt("%s/.cache/plendor/quorvel.cache", home) : "/tmp/quorvel.cache";
  if (path.size() > 1023) path.resize(1023);
  return path;
}

#ifndef _WIN32

// Without HOME the cache is a fixed name in /tmp, where another user may
// have planted a link to one of our files or a FIFO. Only a regular file of
// our own, reached without following a link, is truncated and rewritten.
static FILE* open_for_rewrite(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
      ftruncate(fd, 0) != 0) {
    close(fd);
    return nullptr;
  }
  FILE* f = fdopen(fd, "w");
  if (!f) close(fd);
  return f;
}

#else

// Windows cannot tell us who owns the file or whether it is a link here.
static FILE* open_for_rewrite(const std::string& path) { return std::fopen(path.c_str(), "wb"); }

#endif

void trend_cache_write(const std::string& path, const std::vector<Proc>& rows) {
  pv_make_parent_dirs(path);
  FILE* f = open_for_rewrite(path);
  if (!f) return;
  for (const Proc& p : rows) std::fprintf(f, "%d %ld\n", p.pid, static_cast<long>(p.fds));
  std::fclose(f);
}

long trend_cache_lookup(const char* path, int pid) {
  FILE* f = std::fopen(path, "r");
  if (!f) return -1;
  long found = -1;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    int id;
    long count;
    if (std::sscanf(line, "%d %ld", &id, &count) == 2 && id == pid) {
      found = count;
      break;
    }
  }
  std::fclose(f);
  return found;
}
