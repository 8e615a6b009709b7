// A multi-line text in a rounded box: split at newlines, wrapped at spaces
// to the box's width, scrolled by whole display lines, with a caret that
// the keys and the mouse move, and optional editing.
//
// Positions are byte indices; every byte, tab and newline included, is one
// character.
#pragma once

#include <functional>
#include <vector>

#include "widget.h"

// A display line: `length` bytes of the text from `start`.
struct PvTextLine {
  int start = 0;
  int length = 0;
};

struct GtkTextView : PvWidget {
  GtkTextView(Display* display, Window window, GC gc, SStyle_Manager* styles, int x, int y, int x2,
              int y2);

  // The display lines of the current text, recomputed at every call; never
  // empty.
  void build_lines(std::vector<PvTextLine>& lines) const;
  int visible_rows() const;
  int pad_px() const;  // inner margin
  void ensure_cursor_visible();  // scrolls top_line to the caret's line

  bool on_button_press(int px, int py, int button);
  bool on_key(KeySym keysym, const char* text);
  void draw(Drawable target);  // into the window or a frame of it

  // Replaces the content, cut to max_length, with the caret and the scroll
  // at the start; calls nothing.
  void set_text(std::string content);

  int cursor = 0;  // 0..length
  bool show_caret = true;
  int top_line = 0;  // first display line shown
  bool editable = true;
  bool wrap = true;
  int max_length = 0;  // for typing, tabs and newlines; 0 or less: unlimited
  int align = 0;  // 0 left, 1 centred, other values right
  bool accept_tab = true;
  bool accept_newline = true;
  bool cursor_shown = true;  // set by every key and accepted press; no blinking
  int margin = 6;  // inner margin without the rounded design, minimum with it
  Srgb bg_rgb;
  Srgb disabled_bg_rgb;
  Srgb focus_rgb;
  Srgb disabled_rgb;
  Srgb cursor_rgb;
  std::function<void()> on_change;  // after every edit made by a key
};
