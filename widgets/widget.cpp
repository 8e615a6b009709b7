#include "widget.h"

#include <algorithm>
#include <cstdlib>

#include "caches.h"
#include "design.h"
#include "rounded.h"

PvWidget::PvWidget(Display* display, Window window, GC gc, SStyle_Manager* styles, int x, int y,
                   int x2, int y2, const char* class_name, std::string text)
    : display(display),
      screen(display ? PVXDefaultScreen(display) : 0),
      window(window),
      gc(gc),
      styles(styles),
      x(x),
      y(y),
      x2(x2),
      y2(y2),
      class_name(class_name),
      text(std::move(text)) {}

bool pv_widget_contains(const PvWidget& w, int px, int py) {
  return xf::rounded_contains(px, py, w.x, w.y, w.x2, w.y2,
                              xf::radius_for(w.width(), w.height(), 0));
}

bool pv_widget_take_press(PvWidget& w, int px, int py, int button) {
  // A refused press leaves the focus as it was.
  if (!w.visible || !pv_widget_contains(w, px, py) || !w.enabled || button != 1) return false;
  w.focused = true;
  return true;
}

bool pv_activation_key(const PvWidget& w, KeySym keysym) {
  // The keypad's Enter does not count here, unlike in pv_is_return.
  return w.focused && w.enabled && (keysym == XK_Return || keysym == XK_space);
}

bool pv_is_return(KeySym keysym) { return keysym == XK_Return || keysym == XK_KP_Enter; }

bool pv_printable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

int pv_nearest_boundary(XFontStruct* font, const std::string& text, int start, int length,
                        int origin, int px) {
  // Offset 0 is the first candidate, so an empty range gives 0. With origin 10, prefix widths 8
  // and 16 and px 21, the distances are 11, 3 and 5, and the result is 1.
  int best = 0, best_distance = std::abs(origin - px);
  for (int k = 1; k <= length; ++k) {
    const int drawn_at = origin + xf::text_width_cached(font, text.substr(start, k));
    const int distance = std::abs(drawn_at - px);
    if (distance < best_distance) {  // strictly closer: a tie keeps the lower offset
      best = k;
      best_distance = distance;
    }
  }
  return best;
}

SStyle pv_widget_style(const PvWidget& w) { return w.styles ? w.styles->resolve(w.style) : SStyle{}; }

unsigned long pv_widget_pixel(const PvWidget& w, Srgb c) {
  // With a manager, its display and screen replace the widget's own.
  if (!w.styles) return xf::alloc_color_cached(w.display, w.screen, c.r, c.g, c.b);
  return xf::alloc_color_cached(w.styles->display, w.styles->screen, c.r, c.g, c.b);
}

void pv_style_disabled(const PvWidget& w, SStyle& s, Srgb disabled) {
  s.fg_pixel = pv_widget_pixel(w, disabled);
  s.fg_rgb = disabled;
  s.polished = true;
}

int pv_text_inset(const SStyle& s) {
  if (!rounded_design_active()) return 2;
  return std::max(2, xf::design_padding(xf::font_height(s)));
}

void pv_draw_field_box(const PvWidget& w, Drawable target, const SStyle& s, Srgb bg,
                       Srgb focus) {
  SStyle body = s;
  body.bg_rgb = bg;
  body.bg_pixel = pv_widget_pixel(w, bg);
  body.polished = true;
  const bool card = xf::fill_rounded_rect(w.display, target, w.gc, body, w.x, w.y, w.x2, w.y2);
  if (!w.focused) {
    xf::draw_rounded_outline(w.display, target, w.gc, s, w.x, w.y, w.x2, w.y2, card);
    return;
  }
  SStyle ring = s;
  ring.border_rgb = focus;
  ring.border_pixel = pv_widget_pixel(w, focus);
  ring.polished = true;
  ring.border_width = 2;
  xf::draw_rounded_outline(w.display, target, w.gc, ring, w.x, w.y, w.x2, w.y2, card);
}
