// A made-up process table, laid out as /proc is, in a folder of its own:
// what a scan pointed at it (QUORVEL_PROC_ROOT) finds does not depend on
// what else runs on the machine.
#pragma once

#include <string>
#include <vector>

#include "temp_dir.h"

struct FixtureProc {
  int pid;
  std::string comm;  // at most 15 bytes, as the kernel keeps it
  int fds;
  long soft_limit = 1024;
  std::string cgroup = "";  // the "cgroup" file's text; empty: no such file
  std::string cmdline = "";  // arguments ended by NUL bytes; empty: no such file
};

class ProcFixture {
 public:
  explicit ProcFixture(const std::vector<FixtureProc>& procs);
  const std::string& root() const { return dir_.path(); }
  // The process's descriptor folder holds `fds` entries from now on.
  void set_fds(int pid, int fds) const;

 private:
  TempDir dir_;
};
