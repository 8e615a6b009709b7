// The check box: a caption with a 15-pixel box before it (or after it) that
// shows a tick when active and a dash in the mixed state.
//
// The box has no input methods of its own: the window's event loop handles
// its press, release and keys through the free functions below, in its own
// dispatch order.
#pragma once

#include <functional>

#include "widget.h"

struct GtkCheckButton : PvWidget {
  GtkCheckButton(Display* display, Window window, GC gc, SStyle_Manager* styles, int x, int y,
                 int x2, int y2, std::string text = "Check me");

  // From code: a change of state calls on_toggled, never on_click; setting
  // the current state does nothing.
  void set_active(bool state);
  // The user's action: flips the state, leaves the mixed state, then calls
  // on_toggled with the new state and on_click.
  void toggle();
  void draw(Drawable target);  // into the window or a frame of it

  bool active = true;
  bool inconsistent = false;  // mixed: a dash instead of the tick
  int indicator_side = 0;  // 1: box at the right end, caption at the left
  Srgb disabled_rgb{140, 140, 140};  // caption and mark while disabled
  Srgb box_rgb;
  std::function<void()> on_click;
  std::function<void(bool)> on_toggled;
};

// A first-button press inside a visible, enabled box focuses and presses it.
// True: consumed, redraw; false: offer the press to the next widget.
bool pv_check_press(GtkCheckButton& check, int px, int py, int button);

enum class PvCheckRelease {
  not_pressed,  // not the box's release: offer it on
  dropped,  // another button while pressed: consumed, no redraw, still pressed
  redraw,  // the press ended (toggled when released inside): consumed, redraw
};
PvCheckRelease pv_check_release(GtkCheckButton& check, int px, int py, int button);

// Return or space on a focused, enabled box toggles it, visible or not.
// True: consumed, redraw.
bool pv_check_key(GtkCheckButton& check, KeySym keysym);
