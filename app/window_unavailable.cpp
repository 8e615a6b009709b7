#include "window.h"

#include <cstdio>

// quorvel.exe until its display layer draws text and images: the window
// path ends as a display that cannot be opened.
int run_window() {
  std::fputs("quorvel: cannot open display\n", stderr);
  return 1;
}
