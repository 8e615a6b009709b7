// Reading the trend cache's file, which differs by platform.
#pragma once

#include <string>

// The whole cache file into `text`; false when there is none to read.
bool read_trend_cache_file(const std::string& path, std::string& text);
