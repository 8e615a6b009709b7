// The record every widget class begins with, and what the classes share:
// the hit test, the press and key tests, the text inset, the caret's
// nearest boundary and the colours of a disabled widget.
//
// Widgets have no virtual operations: the window offers each event to its
// widgets by their concrete types, in a fixed order, until one returns true;
// after a true result it redraws the whole window.
#pragma once

#include <string>

#include "pv_x11.h"
#include "styles.h"

struct PvWidget {
  PvWidget(Display* display, Window window, GC gc, SStyle_Manager* styles, int x, int y, int x2,
           int y2, const char* class_name, std::string text);

  Display* display;  // not owned
  int screen;  // the display's default screen
  Window window;  // the window it belongs to; draw() is given what to draw into
  GC gc;  // shared: draw() changes its foreground, font and line width
  SStyle_Manager* styles;  // not owned
  int x, y;  // left and top edge
  int x2, y2;  // right and bottom edge, both still inside
  std::string class_name;
  std::string text;
  std::string style;  // empty or unknown: the manager's current style
  bool visible = true;
  bool enabled = true;
  bool focused = false;  // once set by a click, it stays
  bool pressed = false;

  int width() const { return x2 - x; }
  int height() const { return y2 - y; }
};

// Inside the rectangle and, while the rounded design is active, inside its
// rounded outline: the corners do not belong to the widget.
bool pv_widget_contains(const PvWidget& w, int px, int py);

// A first-button press inside a visible, enabled widget focuses it and is
// taken; any other press is left for the next widget.
bool pv_widget_take_press(PvWidget& w, int px, int py, int button);

// Return or space on a focused, enabled widget: what activates buttons.
bool pv_activation_key(const PvWidget& w, KeySym keysym);

// Return or the keypad's Enter.
bool pv_is_return(KeySym keysym);

// The bytes that typing inserts: ASCII from space to tilde.
bool pv_printable(unsigned char c);

// The offset, 0..length, of the byte boundary in text[start, start + length)
// drawn closest to window x `px` when byte `start` is drawn at `origin`; a
// tie keeps the lower offset.
int pv_nearest_boundary(XFontStruct* font, const std::string& text, int start, int length,
                        int origin, int px);

// The style the widget draws with (a copy it may change), or the empty style
// without a manager.
SStyle pv_widget_style(const PvWidget& w);

// The display pixel of a colour the widget keeps itself.
unsigned long pv_widget_pixel(const PvWidget& w, Srgb color);

// Draws the text of a disabled widget in `disabled`.
void pv_style_disabled(const PvWidget& w, SStyle& s, Srgb disabled);

// The box of the entry and the text view: a body in `bg` and, while
// focused, a two-pixel ring in `focus`, else the style's own outline.
void pv_draw_field_box(const PvWidget& w, Drawable target, const SStyle& s, Srgb bg, Srgb focus);

// How far buttons and labels keep their text from the edge: from the design
// tokens and the font while the rounded design is active, else 2.
int pv_text_inset(const SStyle& s);
