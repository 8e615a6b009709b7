/*
 * Formats the current UTC time and makes the directories above a file path, both through the
 * platform layer.
 */
#include "csv_common.h"

#include "platform.h"

std::string pv_utc_timestamp() {
  const std::tm utc = pv_gmtime(std::time(nullptr));
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buf;
}

void pv_make_parent_dirs(const std::string& path) {
  size_t last = std::string::npos;
  for (size_t k = 0; k < path.size(); ++k)
    if (pv_is_dir_separator(path[k])) last = k;
  if (last == std::string::npos || last == 0) return;
  std::string prefix;
  for (size_t k = 0; k <= last; ++k) {
    if (pv_is_dir_separator(path[k])) {
      // "logs/a/x.csv" makes "logs", then "logs/a"; in "/var/x" the leading separator meets an
      // empty prefix and makes nothing.
      if (!prefix.empty() && prefix != ".") pv_mkdir(prefix);
    }
    prefix += path[k];
  }
}
