// The trend cache's file access, which differs by platform.
#pragma once

#include <string>

// The whole cache file into `text`; false when there is none to read.
bool read_trend_cache_file(const std::string& path, std::string& text);

// Replaces the cache file's content with `text`, creating missing parent
// directories; every failure is silent.
void write_trend_cache_file(const std::string& path, const std::string& text);
