// What the window tells a window manager before it is mapped: where and how
// large the program wants it, its class, and whether it wants the screen to
// itself. Without a window manager these properties change nothing.
#pragma once

#include "pv_x11.h"

// The window's place as the program chose it.
struct WindowPlace {
  int x, y, width, height;
};

// Sets WM_NORMAL_HINTS (program-specified position and size), WM_CLASS
// ("quorvel", "Quorvel") and, with `fullscreen`, _NET_WM_STATE_FULLSCREEN.
void ask_window_manager(Display* display, Window window, const WindowPlace& place, bool fullscreen);
