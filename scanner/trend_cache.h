// The per-user file of last run's descriptor counts behind the trend column:
// one "%d %ld\n" line per process, in report order.
#pragma once

#include <string>
#include <vector>

#include "quorvel.h"

// "$HOME/.cache/plendor/quorvel.cache", or "/tmp/quorvel.cache" without HOME;
// at most 1023 characters.
std::string trend_cache_path();

// Replaces the cache with the counts of `rows`. Every failure is silent.
void trend_cache_write(const std::string& path, const std::vector<Proc>& rows);

// The count stored for `pid`, or -1.
long trend_cache_lookup(const char* path, int pid);
