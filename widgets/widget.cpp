#include "widget.h"

#include <algorithm>
#include <cmath>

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
  if (px < w.x || px > w.x2 || py < w.y || py > w.y2) return false;
  if (!rounded_design_active()) return true;
  int r = xf::radius_for(w.width(), w.height(), 0);
  return xf::rounded_contains(px, py, w.x, w.y, w.x2, w.y2, r);
}

SStyle pv_widget_style(const PvWidget& w) { return w.styles ? w.styles->resolve(w.style) : SStyle{}; }

unsigned long pv_widget_pixel(const PvWidget& w, Srgb c) {
  if (!w.styles) return xf::alloc_color_cached(w.display, w.screen, c.r, c.g, c.b);
  return xf::alloc_color_cached(w.styles->display, w.styles->screen, c.r, c.g, c.b);
}

void pv_style_disabled(const PvWidget& w, SStyle& s, Srgb disabled) {
  s.fg_pixel = pv_widget_pixel(w, disabled);
  s.fg_rgb = disabled;
  s.polished = true;
}

int pv_font_height(const SStyle& s) { return s.font ? s.font->ascent + s.font->descent : 0; }

int pv_nearest(double x) { return static_cast<int>(std::lround(x)); }

int pv_text_inset(const SStyle& s) {
  if (!rounded_design_active()) return 2;
  const DesignTokens& t = xf::design_ref();
  return std::max(2, pv_nearest(std::min(std::max(t.radius, pv_font_height(s)), 40) * t.pad_scale));
}

void pv_draw_field_box(const PvWidget& w, const SStyle& s, Srgb bg, Srgb focus) {
  SStyle body = s;
  body.bg_rgb = bg;
  body.bg_pixel = pv_widget_pixel(w, bg);
  body.polished = true;
  xf::fill_rounded_rect(w.display, w.window, w.gc, body, w.x, w.y, w.x2, w.y2);
  if (!w.focused) {
    xf::draw_rounded_outline(w.display, w.window, w.gc, s, w.x, w.y, w.x2, w.y2);
    return;
  }
  SStyle ring = s;
  ring.border_rgb = focus;
  ring.border_pixel = pv_widget_pixel(w, focus);
  ring.polished = true;
  ring.border_width = 2;
  xf::draw_rounded_outline(w.display, w.window, w.gc, ring, w.x, w.y, w.x2, w.y2);
}
