// The little the native build adds to the system's Xlib.
#include <X11/Xproto.h>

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
