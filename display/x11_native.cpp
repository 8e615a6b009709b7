// The little the native build adds to the system's Xlib.
#include <X11/Xproto.h>
#include <poll.h>

#include <chrono>

#include "pv_x11.h"

static XErrorHandler g_default_x_errors = nullptr;

static int soft_read_errors(Display* display, XErrorEvent* error) {
  if (error->request_code == X_GetImage && error->error_code == BadMatch) return 0;
  return g_default_x_errors ? g_default_x_errors(display, error) : 0;
}

void pv_x11_soft_read_errors() {
  XErrorHandler previous = XSetErrorHandler(soft_read_errors);
  if (previous != soft_read_errors) g_default_x_errors = previous;
}

bool pv_x11_wait_event(Display* display, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // Data on the connection may be a part of an event or no event at all,
  // so the wait goes on until the queue holds one or the time is up.
  for (;;) {
    if (XPending(display) > 0) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return false;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left.count()));
  }
}
