// The push button: a polished body with a centred caption that activates on
// a click or, once focused, on Return and space.
#pragma once

#include <functional>

#include "widget.h"

struct GtkButton : PvWidget {
  GtkButton(Display* display, Window window, GC gc, SStyle_Manager* styles, int x, int y, int x2,
            int y2, std::string text);

  bool on_button_press(int px, int py, int button);
  bool on_button_release(int px, int py, int button);
  bool on_key(KeySym keysym, const char* text);
  void draw(Drawable target);  // into the window or a frame of it

  bool emphasized = false;  // a ring in the border colour just inside the edge
  int action = 0;  // posted on activation for owners that poll; 0 posts nothing
  Srgb disabled_rgb{140, 140, 140};
  std::function<void()> on_click;
  bool action_pending = false;  // read and cleared by the owner
  int pending_action = 0;

 private:
  void activate();
};
