#include <cstring>

#include "quorvel.h"

static Proc example_row(int pid, const char* comm, int fds, int limit, int prev) {
  Proc p;
  p.pid = pid;
  std::strncpy(p.comm, comm, sizeof p.comm - 1);
  p.fds = fds;
  p.limit = limit;
  p.prev = prev;
  return p;
}

// Every example row carries its previous count, so no cache is consulted.
Result mock_result() {
  Result r;
  std::vector<Proc> rows = {
      example_row(4211, "postgres", 850, 1024, 800),
      example_row(4212, "java", 420, 4096, 420),
      example_row(4213, "nginx", 128, 1024, 200),
      example_row(4214, "sshd", 12, 1024, -1),
  };
  format_report(r, rows, 10, 1, "");
  r.out += "example FD ranking, postgres is leaking toward its limit\n";
  return r;
}
