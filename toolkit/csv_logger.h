// A CSV log: a header line, then one timestamped row per event. An existing
// file is appended to only when it is a regular file whose first line is
// our own header; nothing is ever truncated or rewritten.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// How an open ended: a file refused (not a regular file, or another header)
// is left untouched.
enum class PvCsvOpen { kOpened, kRefused, kCannotOpen };

struct PvCsvLogger {
  std::FILE* fp = nullptr;  // open for appending; null when not open
  std::string app;  // the value of every row's app column
  std::vector<std::string> columns;  // value columns after timestamp,app,event
  bool closed = true;  // true until open succeeds and again after close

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
  // as they are (no quoting). Does nothing when fp is null.
  void log(const std::vector<std::string>& values, const char* event);

  // "timestamp,app,event" and ",name" per column, without the line feed.
  std::string header() const;

  // Writes the "shutdown" row once and closes the file.
  void close();
};

// The window mode's log, opened by the window's services at start-up; every
// use after that holds g_log_mu (sampler.h).
extern PvCsvLogger g_logger;
