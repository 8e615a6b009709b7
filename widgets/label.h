// Static text: one line or several wrapped at spaces, aligned within the
// label's rectangle, with "&" mnemonic marks and an optional highlight.
#pragma once

#include <vector>

#include "widget.h"

struct GtkLabel : PvWidget {
  GtkLabel(Display* display, Window window, GC gc, SStyle_Manager* styles, int x, int y, int x2,
           int y2, std::string text);

  // The lines to show with style `s`: mnemonic marks removed and, with
  // `wrap`, broken at spaces to fit the width. Never empty.
  std::vector<std::string> wrap_lines(const SStyle& s) const;
  void draw(Drawable target);  // into the window or a frame of it

  double xalign = 0.0;  // 0 left, 0.5 centred, 1 right
  double yalign = 0.5;
  bool wrap = false;
  bool selectable = false;
  bool mnemonic = true;
  int sel_start = -1, sel_end = -1;  // highlighted bytes [sel_start, sel_end)
  Srgb disabled_rgb;
  Srgb selection_rgb;
};
