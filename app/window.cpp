#include "window.h"

#include <cstdio>

// The window is not part of this build yet: every attempt ends as a display
// that cannot be opened.
int run_window() {
  std::fputs("quorvel: cannot open display\n", stderr);
  return 1;
}
