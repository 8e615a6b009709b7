#include <cstdlib>

#include "quorvel_main.h"

// QUORVEL_PROC_ROOT points every scan, the window's among them, at another
// process table: one mounted from a host, or a test's fixture.
int main(int argc, char** argv) {
  const char* root = std::getenv("QUORVEL_PROC_ROOT");
  return quorvel_main(argc, argv, root && *root ? root : "/proc");
}
