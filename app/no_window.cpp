#include <cstdio>

#include "options.h"
#include "quorvel.h"
#include "window.h"

// This build has no window. Where the window build would open one, the
// console scan runs, as it does without a display; only a screenshot, which
// nothing but a window can take, is refused rather than silently skipped.
int run_window(const PvApp&, const char* proc_root) {
  if (!g_opts.screenshot.empty()) {
    std::fputs("quorvel: error: --screenshot needs the window, and this build has none\n", stderr);
    return 2;
  }
  return print_result(logic_run_at({}, proc_root, g_opts.verbosity));
}
