#include "rounded.h"

#include <algorithm>
#include <cmath>

#include "card.h"
#include "design.h"
#include "shades.h"

namespace xf {

int nearest(double v) { return static_cast<int>(std::lround(v)); }

int font_height(const SStyle& s) { return s.font ? s.font->ascent + s.font->descent : 0; }

// The design's radius, at least min_radius and at most 40, times `scale`,
// rounded: what corner radii and padding both start from.
static int scaled_radius(int min_radius, double scale) {
  return nearest(std::min(std::max(g_design.radius, min_radius), 40) * scale);
}

int design_padding(int min_radius) { return scaled_radius(min_radius, g_design.pad_scale); }

// The corner radius at `scale` for a control of this size, never more than
// half its smaller side.
static int fitted_radius(int width, int height, int min_radius, double scale) {
  return std::max(std::min(scaled_radius(min_radius, scale), std::min(width, height) / 2), 0);
}

int radius_for(int width, int height, int min_radius) {
  const DesignTokens& t = g_design;
  double scale = height >= 90 || width >= 300 ? t.radius_scale_large : t.radius_scale_small;
  return fitted_radius(width, height, min_radius, scale);
}

bool rounded_contains(int px, int py, int x, int y, int x2, int y2, int radius) {
  if (px < x || px > x2 || py < y || py > y2) return false;
  if (!rounded_design_active() || radius <= 0) return true;
  int l = std::min(radius, std::min(x2 - x, y2 - y) >> 1);
  int cx = px < x + l ? x + l : std::min(px, x2 - l);
  int cy = py < y + l ? y + l : std::min(py, y2 - l);
  return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= l * l;
}

// An empty or inverted box covers nothing; X would read a negative size as
// a huge unsigned one.
static void fill_box(Display* display, Drawable d, GC gc, int x, int y, int w, int h) {
  if (w > 0 && h > 0) XFillRectangle(display, d, gc, x, y, w, h);
}

// The four corners' quarter circles: which sides they sit on and where their
// 90-degree arcs start, in 64ths of a degree counter-clockwise from three
// o'clock (top-left, top-right, bottom-right, bottom-left).
struct Corner {
  bool right, bottom;
  int start;
};
static const Corner kCorners[4] = {
    {false, false, 90 * 64}, {true, false, 0}, {true, true, 270 * 64}, {false, true, 180 * 64}};

template <typename Arc>
static void for_each_corner(int x, int y, int x2, int y2, int r, Arc arc) {
  for (const Corner& c : kCorners)
    arc(c.right ? x2 - 2 * r : x, c.bottom ? y2 - 2 * r : y, c.start);
}

// The flat body: the style's background with its own corner radius.
static void fill_flat(Display* display, Drawable d, GC gc, const SStyle& s, int x, int y, int x2,
                      int y2) {
  const int w = x2 - x, h = y2 - y;
  XSetForeground(display, gc, s.bg_pixel);
  const int r = s.corner_radius;
  if (r > 0 && 2 * r < std::min(w, h)) {
    XFillRectangle(display, d, gc, x + r, y, w - 2 * r, h);
    XFillRectangle(display, d, gc, x, y + r, w, h - 2 * r);
    for_each_corner(x, y, x2, y2, r, [&](int ax, int ay, int start) {
      XFillArc(display, d, gc, ax, ay, 2 * r, 2 * r, start, 90 * 64);
    });
  } else {
    fill_box(display, d, gc, x, y, w, h);
  }
}

bool fill_rounded_rect(Display* display, Drawable d, GC gc, const SStyle& s, int x, int y, int x2,
                       int y2) {
  if (rounded_design_active() && s.polished &&
      draw_card(display, d, gc, x, y, x2, y2, radius_for(x2 - x, y2 - y, font_height(s)),
                lighter(s.bg_rgb), darker(s.bg_rgb), s.border_rgb, 0.5, nullptr))
    return true;
  fill_flat(display, d, gc, s, x, y, x2, y2);
  return false;
}

void draw_rounded_outline(Display* display, Drawable d, GC gc, const SStyle& s, int x, int y,
                          int x2, int y2, bool over_card) {
  if (over_card && (s.border_width == 0 || s.border_width == 1)) return;

  XSetForeground(display, gc, s.border_pixel);
  XGCValues values;
  values.line_width = s.border_width;
  XChangeGC(display, gc, GCLineWidth, &values);
  const int r = s.corner_radius;
  if (r <= 0) {
    if (x2 >= x && y2 >= y) XDrawRectangle(display, d, gc, x, y, x2 - x, y2 - y);
    return;
  }
  XDrawLine(display, d, gc, x + r, y, x2 - r, y);
  XDrawLine(display, d, gc, x2, y + r, x2, y2 - r);
  XDrawLine(display, d, gc, x, y + r, x, y2 - r);
  XDrawLine(display, d, gc, x + r, y2, x2 - r, y2);
  for_each_corner(x, y, x2, y2, r, [&](int ax, int ay, int start) {
    XDrawArc(display, d, gc, ax, ay, 2 * r, 2 * r, start, 90 * 64);
  });
}

void draw_polished_control(Display* display, Drawable d, GC gc, const SStyle& s, int x, int y,
                           int x2, int y2) {
  if (rounded_design_active() && s.polished) {
    // Buttons keep the small radius whatever their size.
    const int r = fitted_radius(x2 - x, y2 - y, font_height(s), g_design.radius_scale_small);
    if (draw_card(display, d, gc, x, y, x2, y2, r, lighter(s.bg_rgb), darker(s.bg_rgb),
                  s.border_rgb, 1.0, nullptr))
      return;
  }
  // Straight to flat: a card of the body's own radius would fail the same
  // way (too small a body, a visual or drawable without cards).
  fill_flat(display, d, gc, s, x, y, x2, y2);
  draw_rounded_outline(display, d, gc, s, x, y, x2, y2);
}

bool draw_shell(Display* display, Drawable d, GC gc, const SStyle& s, Srgb color, bool card,
                double strength, int x, int y, int x2, int y2, bool adopt_style_bg) {
  const bool active = rounded_design_active();
  if (adopt_style_bg && active && card && s.polished && color.r == 255 && color.g == 255 &&
      color.b == 255)
    color = s.bg_rgb;
  if (active && card) {
    Srgb border = s.polished ? s.border_rgb : shell_border(color);
    if (draw_card(display, d, gc, x, y, x2, y2, radius_for(x2 - x, y2 - y, font_height(s)),
                  lighter(color), darker(color), border, strength, nullptr))
      return true;
  }
  fill_box(display, d, gc, x, y, x2 - x, y2 - y);
  return false;
}

}  // namespace xf
