// What the toolkit asks of the system that differs by platform
// (platform_posix.cpp, platform_win32.cpp). Names — of files and in the
// environment — are UTF-8 on every platform; Windows gets them as UTF-16.
#pragma once

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

// fopen of a UTF-8 path.
std::FILE* pv_fopen(const std::string& path, const char* mode);

// Creates one directory; false when it cannot (it may already exist).
bool pv_mkdir(const std::string& dir);

// True for the characters that separate folders in a path: "/", and on
// Windows "\" as well.
bool pv_is_dir_separator(char c);

// An environment variable's value as UTF-8; nullopt when it is not set.
std::optional<std::string> pv_getenv(const char* name);

// `t` broken down in UTC.
std::tm pv_gmtime(std::time_t t);

// An open file, or why there is none.
struct PvOpened {
  std::FILE* f = nullptr;
  bool not_regular = false;  // a link, FIFO or device at the name: left unopened
};

// Opens the regular file at `path` to read from its start ("rb") or to
// append to it, created when absent ("ab"), without following a link at
// the name, without waiting on a FIFO and never taking a terminal. A
// directory fails as a failed open does (null, errno set).
PvOpened pv_open_regular(const std::string& path, const char* mode);
