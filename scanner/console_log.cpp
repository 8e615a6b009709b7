/*
 * Turns the outcomes of a CSV logger into error lines and an exit code.
 */
#include "console_log.h"

bool open_console_log(PvCsvLogger& log, const std::string& path, Result& r) {
  std::string err;
  switch (log.open(path, "quorvel", {"allocated_fds", "unused_fds", "max_fds"}, err)) {
    case PvCsvOpen::kOpened:
      if (!log.log({}, "sample")) r.err.push_back(log.lost_rows_message());
      return true;
    case PvCsvOpen::kRefused: r.err.push_back("quorvel: error: " + err); break;
    case PvCsvOpen::kCannotOpen: r.err.push_back("quorvel: error: cannot open logging file " + path); break;
  }
  r.code = 2;
  return false;
}

void close_console_log(PvCsvLogger& log, Result& r) {
  // Read before close() writes the shutdown row, so that a failed sample row, already reported at
  // the open, is not reported again.
  const bool warned = log.lost_rows > 0;
  if (!log.close() && !warned) r.err.push_back(log.lost_rows_message());
}
