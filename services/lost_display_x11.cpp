#include <cstdlib>

#include "sampler.h"

// Xlib has printed its message about the broken connection; instead of its
// plain exit, which would run exit handlers while the sampler may still
// run, the log is closed here and the process ends at once.
static void lost_display(Display*, void*) {
  pv_close_logger();
  std::_Exit(1);
}

void pv_exit_on_lost_display(Display* display) {
  XSetIOErrorExitHandler(display, lost_display, nullptr);
}
