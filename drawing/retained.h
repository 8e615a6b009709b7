// The retained frame: an off-screen copy of the main window's last complete
// frame, from which Expose events are answered without redrawing widgets.
#pragma once

#include "pv_x11.h"

namespace xf {

struct RetainedScene {
  Pixmap pixmap = 0;  // 0: none yet
  int width = 0, height = 0;  // of pixmap
  bool valid = false;  // pixmap holds a complete frame of `window` at its size
  bool armed = false;  // an Expose has asked for the frame at least once
  Window window = 0;
};

RetainedScene& retained_scene();

// Repaints the exposed rectangle from the frame (dirty mode: only the part
// of it inside the frame; retained mode: the whole frame). False when the
// caller must redraw everything itself.
bool retained_present(Display* display, Window window, int x, int y, int width, int height);

// The last step of every full redraw: copies the window into the frame once
// an Expose has armed it and while the window is viewable.
void retained_capture(Display* display, Window window);

}  // namespace xf
