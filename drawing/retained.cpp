#include "retained.h"

#include <algorithm>

#include "render_mode.h"

namespace xf {

RetainedScene& retained_scene() {
  static RetainedScene scene;
  return scene;
}

bool retained_present(Display* display, Window window, int x, int y, int width, int height) {
  RetainedScene& s = retained_scene();
  s.armed = true;
  int mode = render_mode_state();
  if (mode == kImmediate) return false;
  if (!s.valid || s.pixmap == 0 || window != s.window) return false;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display, window, &attrs)) return false;
  if (attrs.width != s.width || attrs.height != s.height) {
    s.valid = false;  // the redraw that follows captures a frame of the new size
    return false;
  }
  GC gc = PVXDefaultGC(display, PVXDefaultScreen(display));
  if (mode == kDirty && width > 0 && height > 0) {
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + width, s.width), y1 = std::min(y + height, s.height);
    if (x0 < x1 && y0 < y1)
      XCopyArea(display, s.pixmap, window, gc, x0, y0, x1 - x0, y1 - y0, x0, y0);
  } else {
    XCopyArea(display, s.pixmap, window, gc, 0, 0, s.width, s.height, 0, 0);
  }
  XFlush(display);
  return true;
}

void retained_capture(Display* display, Window window) {
  RetainedScene& s = retained_scene();
  if (render_mode_state() == kImmediate || !s.armed) return;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display, window, &attrs) || attrs.map_state != IsViewable) return;
  if (window != s.window) {
    s.valid = false;
    s.window = window;
  }
  if (s.pixmap == 0 || s.width != attrs.width || s.height != attrs.height) {
    if (s.pixmap) XFreePixmap(display, s.pixmap);
    s.pixmap = XCreatePixmap(display, window, attrs.width, attrs.height, attrs.depth);
    s.width = attrs.width;
    s.height = attrs.height;
    s.valid = false;
  }
  XCopyArea(display, window, s.pixmap, PVXDefaultGC(display, PVXDefaultScreen(display)), 0, 0,
            s.width, s.height, 0, 0);
  s.valid = true;
}

}  // namespace xf
