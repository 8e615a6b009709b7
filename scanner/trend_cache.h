// The per-user file of last run's descriptor counts behind the trend column:
// one "%d %ld\n" line per process, in report order. Loaded once and saved
// once per run; one implementation of the file access per platform
// (trend_cache_posix.cpp, trend_cache_win32.cpp).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "quorvel.h"

// Process id to the count it had in the last run.
using TrendHistory = std::unordered_map<int, long>;

// The longest cache path in bytes.
constexpr size_t kTrendCachePathMax = 1023;

// "$HOME/.cache/plendor/quorvel.cache"; without HOME "/tmp/quorvel.cache",
// on Windows "%LOCALAPPDATA%\plendor\quorvel.cache"; empty (no cache: it is
// neither read nor written) when the path is longer than kTrendCachePathMax.
std::string trend_cache_path();

// The cache's counts; empty when there is no cache or it cannot be read.
TrendHistory trend_cache_load(const std::string& path);

// The counts of a cache's text; the first line of a process wins, lines that
// are not "PID COUNT" are skipped.
TrendHistory parse_trend_cache(const std::string& text);

// Replaces the cache with the counts of `rows`, followed by those of `kept`
// for the processes that are not among the rows (a filtered run keeps the
// history of the processes it did not look at). Every failure is silent.
void trend_cache_write(const std::string& path, const std::vector<Proc>& rows,
                       const TrendHistory& kept = {});

// Sets `prev` of the first `shown` rows from `history` (-1 where a process
// is new).
void apply_trend(const TrendHistory& history, std::vector<Proc>& rows, int shown);
