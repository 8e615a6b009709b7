// A process that sits idle with exactly `fds` open descriptors, the given
// command name and soft open-files limit, so a scan has a row whose every
// column is known; or with exactly the descriptors of the test's own that it
// keeps, so a listing has lines whose every target is known.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The descriptor kinds a decoy can hold besides its "/dev/null" ones.
enum class FdKind { kSocket, kPipe, kEventfd, kEpoll, kInotify, kTimerfd, kSignalfd, kPidfd, kMemfd, kDeleted, kDevice, kFile };

struct DecoyConfig {
  std::string comm;  // at most 15 bytes, the kernel's limit
  int fds = 0;  // "/dev/null" descriptors, 0 .. fds-1
  long soft_limit = -1;  // -1 keeps the inherited limit
  long hard_limit = -1;  // -1 keeps the inherited hard limit; at least soft_limit
  std::vector<FdKind> kinds = {};  // one descriptor more of each, after the others
  int uid = -1;  // the user it runs as once its descriptors are open; -1: ours
  // Whether it may be dumped afterwards, which decides who owns its /proc
  // files: as if started by that user (the default), left undumpable as the
  // kernel leaves a process that dropped root to a service user, or made
  // undumpable by the process itself, as a daemon that refuses core dumps.
  enum class Dumpable { kAsStarted, kDroppedRoot, kRefuses };
  Dumpable dumpable = Dumpable::kAsStarted;
  int grow_by = 0;  // opens this many "/dev/null" more on each SIGUSR1
  // On each SIGUSR1 also closes its last "/dev/null" and puts "/dev/zero"
  // in place of descriptor 0: a close, and a number reused for another target.
  bool churn = false;
  std::vector<int> keep = {};  // the test's own descriptors it keeps, at their numbers
  // Run once its descriptors are open: opens what the test cannot hand over
  // (a socket in a namespace of its own, say), writes what the test must know
  // of it to `report` (Decoy::report()) and returns false when it cannot do
  // its part. Only calls that are safe after fork in a threaded program.
  bool (*setup)(int report) = nullptr;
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
  // Asks a decoy with `grow_by` to open that many more.
  void grow() const;
  // What its `setup` wrote.
  const std::string& report() const { return report_; }

 private:
  pid_t pid_ = -1;
  std::string report_;
};
