#include "window_hints.h"

void ask_window_manager(Display* display, Window window, const WindowPlace& place,
                        bool fullscreen) {
  // Without the position hint a window manager places the window where it
  // likes; the fixed layout was drawn for the place the program asks.
  XSizeHints hints{};
  hints.flags = PPosition | PSize;
  hints.x = place.x;
  hints.y = place.y;
  hints.width = place.width;
  hints.height = place.height;
  XSetWMNormalHints(display, window, &hints);

  char name[] = "quorvel", class_name[] = "Quorvel";
  XClassHint class_hint{name, class_name};
  XSetClassHint(display, window, &class_hint);

  // Asked before the map, as the state a window starts in; the manager
  // then gives it the whole screen without a frame.
  if (!fullscreen) return;
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom full = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&full), 1);
}
