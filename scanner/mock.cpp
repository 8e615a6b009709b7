/*
 * Builds a fixed example report from made-up rows, using the real table renderer and no process
 * scan.
 */
#include <cstring>

#include "quorvel.h"
#include "render_table.h"

static Proc example_row(int pid, const char* comm, int fds, int limit, long prev) {
  Proc p;
  p.pid = pid;
  // Copies at most one byte less than the field holds, so a longer name is cut.
  std::strncpy(p.comm, comm, sizeof p.comm - 1);
  p.fds = fds;
  p.limit = limit;
  p.prev = prev;
  return p;
}

// Every example row carries its previous count, so no cache is consulted.
Result mock_result() {
  // The first row stands at 850 * 100 / 1024 = 83 per cent, past the warning share of 80.
  const std::vector<Proc> rows = {
      example_row(4211, "postgres", 850, 1024, 800),
      example_row(4212, "java", 420, 4096, 420),
      example_row(4213, "nginx", 128, 1024, 200),
      example_row(4214, "sshd", 12, 1024, -1),
  };
  Result r;
  r.out = render_table(rows, static_cast<int>(rows.size()), true) +
          "example FD ranking, postgres is leaking toward its limit\n";
  return r;
}
