// Runs the quorvel binary named by QUORVEL_BIN (through QUORVEL_RUNNER when
// set, e.g. wine) as a black box, with a controlled environment and a
// throw-away home and working directory per run.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "temp_dir.h"

namespace cli {

// One environment change: a value sets the variable, nullopt removes it.
struct EnvVar {
  std::string name;
  std::optional<std::string> value;
};

struct Outcome {
  std::string out;
  std::string err;
  int code = -1;          // exit status, or -1 when the process did not exit normally
  bool timed_out = false;
};

// Everything one run needs besides its arguments. HOME defaults to `home`,
// the working directory to `cwd`; both are fresh temporary folders.
class Sandbox {
 public:
  Sandbox();
  std::string home() const { return home_; }
  std::string cwd() const { return cwd_; }
  // Runs the program with args. `env` is applied on top of the minimal
  // environment (PATH, WINEPREFIX/WINEDEBUG when set, HOME=home()).
  Outcome run(const std::vector<std::string>& args, const std::vector<EnvVar>& env = {}) const;

 private:
  TempDir root_;
  std::string home_;
  std::string cwd_;
};

// True when the program runs through a runner (Wine). Wine hides HOME from
// the Windows program, so its trend cache is always /tmp/quorvel.cache.
bool under_runner();

// Where the program's trend cache lands for a run of `sb`.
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

// A process that sits idle with exactly `fds` open descriptors, the given
// command name and soft open-files limit, so a scan has a row whose every
// column is known. Killed when the object goes; it also ends by itself after
// a few minutes in case the test dies first.
struct DecoyConfig {
  std::string comm;   // at most 15 bytes, the kernel's limit
  int fds = 0;
  long soft_limit = -1;  // -1 keeps the inherited limit
};

class Decoy {
 public:
  explicit Decoy(const DecoyConfig& config);
  ~Decoy();
  Decoy(const Decoy&) = delete;
  Decoy& operator=(const Decoy&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Idle decoys kept alive for the whole test program, so a scan always has
// at least this many processes and "top 10" means exactly ten rows.
constexpr int kIdleProcesses = 10;

// printf into a std::string, for building expected lines.
std::string strf(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::vector<std::string> split_lines(const std::string& text);  // keeps no "\n"

}  // namespace cli
