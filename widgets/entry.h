// The single-line text field: a caret, a selection between `anchor` and
// `cursor`, horizontal scrolling, a placeholder, input filters and a masked
// mode. Positions are byte indices 0..length; every byte is one character.
#pragma once

#include <functional>
#include <string>

#include "widget.h"

struct GtkEntry : PvWidget {
  GtkEntry(Display* display, Window window, GC gc, SStyle_Manager* styles, int x, int y, int x2,
           int y2);

  bool on_button_press(int px, int py, int button);
  bool on_key(KeySym keysym, const char* text);
  void draw(Drawable target);  // into the window or a frame of it

  // Replaces the content through the filters, cut to `max_length`; caret at
  // the end, no callback.
  void set_text(std::string s);
  // Width of the first i bytes (8 px per byte without a font).
  int char_x(int i) const;
  // Window x of the text's origin, with the alignment while the text fits.
  int text_x() const;
  // Scrolls just enough to bring the caret into the inner width.
  void ensure_cursor_visible();
  // The byte index drawn closest to window x `px`; the lower one on a tie.
  int nearest_boundary(int px) const;

  std::string placeholder = "Type here...";
  int cursor = static_cast<int>(text.size());  // caret, 0..length
  int anchor = cursor;  // other end of the selection; none when equal
  int scroll = 0;  // pixels, 0 or more
  int max_length = 0;  // bytes; 0 or less is unlimited
  bool editable = true;  // false: only Return and the caret keys work
  bool masked = false;  // draw "*" for every byte
  bool reveal = false;  // overrides `masked`
  int align = 0;  // 0 left, 1 centred, other positive values right
  int case_mode = 0;  // 1 upper-cases a..z, 2 lower-cases A..Z
  bool digits_only = false;
  bool hide_selection = false;  // while not focused
  bool select_on_click = false;
  bool dragging = false;  // a first-button drag is in progress
  bool cursor_shown = true;
  Srgb bg_rgb;
  Srgb disabled_bg_rgb;
  Srgb focus_rgb;
  Srgb selection_rgb;
  Srgb placeholder_rgb;
  Srgb disabled_rgb;
  Srgb cursor_rgb;
  std::function<void()> on_change;  // after every edit made by a key
  std::function<void()> on_activate;  // Return

 private:
  int length() const;
  int inner_width() const;
  void clamp_positions();
  void delete_selection();
};

// The window completes a drag that a press started: pointer motion moves the
// caret (not the anchor) to the nearest boundary, the first-button release
// ends the drag. Both return whether the window should redraw.
bool pv_entry_drag_motion(GtkEntry& e, int px);
bool pv_entry_drag_release(GtkEntry& e, int button);
