#include "csv_common.h"

#include <ctime>
#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#endif

std::string pv_utc_timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buf;
}

static void make_dir(const std::string& dir) {
#ifdef _WIN32
  _mkdir(dir.c_str());
#else
  mkdir(dir.c_str(), 0777);
#endif
}

void pv_make_parent_dirs(const std::string& path) {
  size_t last = path.rfind('/');
  if (last == std::string::npos || last == 0) return;
  std::string prefix;
  for (size_t k = 0; k <= last; ++k) {
    if (path[k] == '/') {
      if (!prefix.empty() && prefix != ".") make_dir(prefix);
    }
    prefix += path[k];
  }
}
