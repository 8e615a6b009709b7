// A process that sits idle with exactly `fds` open descriptors, the given
// command name and soft open-files limit, so a scan has a row whose every
// column is known.
#pragma once

#include <sys/types.h>

#include <string>

struct DecoyConfig {
  std::string comm;  // at most 15 bytes, the kernel's limit
  int fds = 0;
  long soft_limit = -1;  // -1 keeps the inherited limit
  long hard_limit = -1;  // -1 keeps the inherited hard limit; at least soft_limit
};

// The soft limit a decoy of `config` runs with: its own, or the one it
// inherits from the test program.
long decoy_soft_limit(const DecoyConfig& config);

// The hard limit a decoy of `config` runs with.
long decoy_hard_limit(const DecoyConfig& config);

// Killed when the object goes; it also ends by itself after a few minutes in
// case the test dies first.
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
