// Where the trend cache lives without HOME and how its file is read, which
// differ by platform.
#pragma once

#include <string>

// The cache's place when HOME is not set.
std::string trend_cache_without_home();

// The whole cache file into `text`; false when there is none to read.
bool read_trend_cache_file(const std::string& path, std::string& text);
