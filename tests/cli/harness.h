// The command-line tests' view of the shared runner (program_runner.h) and
// decoy processes (decoy.h), and what only they need: the trend cache's
// location, the guard of Wine's cache file and text helpers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "decoy.h"
#include "program_runner.h"

namespace cli {

using ::Decoy;
using ::DecoyConfig;
using ::EnvVar;
using ::Outcome;
using ::Sandbox;
using ::under_runner;

// Where the program's trend cache lands for a run of `sb`. Wine hides HOME
// from the Windows program, so under a runner it is always /tmp/quorvel.cache.
std::string trend_cache_path(const Sandbox& sb);

// Keeps /tmp/quorvel.cache out of the way while it lives: whatever is there
// (file or nothing) is set aside at construction and put back afterwards.
// Only runs under Wine touch that file; native runs always get their own HOME.
class TmpCacheGuard {
 public:
  TmpCacheGuard();
  ~TmpCacheGuard();
  TmpCacheGuard(const TmpCacheGuard&) = delete;
  TmpCacheGuard& operator=(const TmpCacheGuard&) = delete;

 private:
  std::optional<std::string> saved_;
};

constexpr const char* kTmpCache = "/tmp/quorvel.cache";

bool exists(const std::string& path);
bool is_dir(const std::string& path);

// Idle decoys kept alive for the whole test program, so a scan always has
// at least this many processes and "top 10" means exactly ten rows.
constexpr int kIdleProcesses = 10;

// printf into a std::string, for building expected lines.
std::string strf(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::vector<std::string> split_lines(const std::string& text);  // keeps no "\n"

}  // namespace cli
