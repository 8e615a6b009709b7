// A CSV log: a header line, then one timestamped row per event. An existing
// file is appended to only when it is a regular file whose first line is
// our own header, reached without following a link; nothing is ever
// truncated or rewritten.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// How an open ended: a file refused (a link, FIFO or device, or another
// header) is left untouched.
enum class PvCsvOpen { kOpened, kRefused, kCannotOpen };

struct PvCsvLogger {
  std::FILE* fp = nullptr;  // open for appending; null when not open
  std::string app;  // the value of every row's app column
  std::vector<std::string> columns;  // value columns after timestamp,app,event
  bool closed = true;  // true until open succeeds and again after close
  std::string path;  // as given to open
  int lost_rows = 0;  // rows that could not be written since open
  std::string lost_reason;  // the system's text for the first of them

  PvCsvLogger() = default;
  PvCsvLogger(const PvCsvLogger&) = delete;  // owns fp
  PvCsvLogger& operator=(const PvCsvLogger&) = delete;
  ~PvCsvLogger() { close(); }

  // Creates missing parent directories, checks an existing file's header (or
  // writes it) and leaves fp open for appending; a file that does not end
  // in a line feed gets one first. Otherwise a message in `err`; app and
  // columns are stored either way.
  PvCsvOpen open(const std::string& path, const std::string& app_name,
                 const std::vector<std::string>& column_names, std::string& err);

  // One row: UTC timestamp, app, event, then one field per column, empty
  // where `values` runs short; extra values are dropped. Values are written
  // as they are (no quoting). Does nothing when fp is null. False when the
  // row could not be written (a full disk): it is lost, and counted.
  bool log(const std::vector<std::string>& values, const char* event);

  // The one line a caller prints once rows are being lost ("APP: warning:
  // ..."), without the line feed. The rows themselves stay silent and the
  // exit code is not changed by them.
  std::string lost_rows_message() const;

  // "timestamp,app,event" and ",name" per column, without the line feed.
  std::string header() const;

  // Writes the "shutdown" row once and closes the file; false when that row
  // was lost.
  bool close();
};

// The window mode's log, opened by the window's services at start-up; every
// use after that holds g_log_mu (sampler.h).
extern PvCsvLogger g_logger;
