// Named styles: colours turned into display pixels and a font loaded once,
// when the style is added, and handed out by name as resolved copies.
#pragma once

#include <string>
#include <vector>

#include "pv_x11.h"
#include "themes.h"

struct Srgb {
  int r = 0, g = 0, b = 0;  // 0..255
};

// A theme colour as the styles and widgets keep colours.
inline Srgb pv_srgb(PvRgb c) { return {c.r, c.g, c.b}; }

struct SStyle {
  unsigned long bg_pixel = 0;
  unsigned long active_pixel = 0;  // pressed or active control
  unsigned long border_pixel = 0;  // outline and focus ring
  unsigned long fg_pixel = 0;  // text
  Srgb bg_rgb;  // source of the card shades
  Srgb active_rgb;
  Srgb border_rgb;
  Srgb fg_rgb;
  bool polished = false;  // a shaded card when the rounded design is active
  int corner_radius = 0;  // without the design tokens; 0 is square
  int border_width = 1;
  XFontStruct* font = nullptr;  // owned by the font cache; null only in the empty style
  std::string name;
};

class SStyle_Manager {
 public:
  SStyle_Manager(Display* display, Window window, int screen, GC gc)
      : display(display), window(window), screen(screen), gc(gc) {}

  // Appends a style with the first font that loads of `font_name`, "fixed"
  // and "helvetica"; without any, prints a line and adds nothing.
  void add_style_ex(std::string name, Srgb bg, Srgb active, Srgb border, Srgb fg,
                    int corner_radius, int border_width, std::string font_name);

  // The first style called `name`; otherwise the current one, or the empty
  // style when there are none.
  SStyle resolve(const std::string& name);

  std::vector<SStyle> styles;
  Display* display;
  Window window;
  int screen;
  GC gc;
  int current = 0;
};
