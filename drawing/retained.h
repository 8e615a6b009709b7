// The saved frame: an off-screen copy of the main window's complete current
// picture. In the dirty and retained render modes every full redraw is
// drawn into it and then copied to the window, so Expose events are
// answered from it without redrawing widgets and without ever reading the
// window back.
#pragma once

#include "pv_x11.h"

namespace xf {

struct RetainedScene {
  Pixmap pixmap = 0;  // 0: none yet
  int width = 0, height = 0;  // of pixmap
  bool valid = false;  // pixmap holds a complete frame of `window` at its size
  Window window = 0;
};

// The frame of this process's window. Written by the main thread only: by
// every full redraw (retained_begin, retained_end) and every Expose
// (retained_present).
extern RetainedScene g_retained;

// Repaints the exposed rectangle from the frame (dirty mode: only the part
// of it inside the frame; retained mode: the whole frame). False when the
// caller must redraw everything itself.
bool retained_present(Display* display, Window window, int x, int y, int width, int height);

// Where a full redraw of `window` draws: the frame, made anew at the
// window's current size when that changed, in the dirty and retained
// modes; the window itself in the immediate mode or when its size cannot
// be read.
Drawable retained_begin(Display* display, Window window);

// Ends the full redraw that went to `drawn`: a frame is copied to the
// window whole and from then on answers Expose events.
void retained_end(Display* display, Window window, Drawable drawn);

}  // namespace xf
