/*
 * Keeps the last full picture in a pixmap and answers exposures from it. A full redraw calls
 * retained_begin, draws into the drawable it returns and hands that same drawable to retained_end,
 * which shows the picture and marks it valid. Until then retained_present refuses, and the caller
 * has to redraw.
 */
#include "retained.h"

#include <algorithm>

#include "render_mode.h"

namespace xf {

RetainedScene g_retained;

static GC default_gc(Display* display) {
  return PVXDefaultGC(display, PVXDefaultScreen(display));
}

bool retained_present(Display* display, Window window, int x, int y, int width, int height) {
  RetainedScene& s = g_retained;
  int mode = render_mode();
  if (mode == kImmediate) return false;
  if (!s.valid || s.pixmap == 0 || window != s.window) return false;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display, window, &attrs)) return false;
  if (attrs.width != s.width || attrs.height != s.height) {
    s.valid = false;  // the redraw that follows draws a frame of the new size
    return false;
  }
  // A dirty exposure of empty size takes the whole-frame copy below.
  if (mode == kDirty && width > 0 && height > 0) {
    // Clipped to the frame: x = -5 with width 20 gives x0 = 0 and x1 = 15. A rectangle wholly
    // outside copies nothing but still counts as answered.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + width, s.width), y1 = std::min(y + height, s.height);
    if (x0 < x1 && y0 < y1)
      XCopyArea(display, s.pixmap, window, default_gc(display), x0, y0, x1 - x0, y1 - y0, x0, y0);
  } else {
    XCopyArea(display, s.pixmap, window, default_gc(display), 0, 0, s.width, s.height, 0, 0);
  }
  XFlush(display);
  return true;
}

Drawable retained_begin(Display* display, Window window) {
  RetainedScene& s = g_retained;
  if (render_mode() == kImmediate) return window;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display, window, &attrs) || attrs.width <= 0 || attrs.height <= 0)
    return window;
  s.valid = false;  // until the frame is complete
  s.window = window;
  if (s.pixmap == 0 || s.width != attrs.width || s.height != attrs.height) {
    if (s.pixmap) XFreePixmap(display, s.pixmap);
    s.pixmap = XCreatePixmap(display, window, static_cast<unsigned>(attrs.width),
                             static_cast<unsigned>(attrs.height), static_cast<unsigned>(attrs.depth));
    s.width = attrs.width;
    s.height = attrs.height;
  }
  return s.pixmap ? s.pixmap : window;
}

void retained_end(Display* display, Window window, Drawable drawn) {
  RetainedScene& s = g_retained;
  // A redraw that went straight to the window is already visible, and it must not mark the pixmap
  // as complete.
  if (drawn == window || drawn != s.pixmap) return;
  XCopyArea(display, s.pixmap, window, default_gc(display), 0, 0, s.width, s.height, 0, 0);
  s.valid = true;
}

}  // namespace xf
