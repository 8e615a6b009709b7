/*
 * Turns presses, releases and keys into a single activation and paints the button from the same
 * state. A press sets `pressed`, the first-button release clears it and activates if still inside,
 * and a key activates at once. Handlers return whether the event was consumed.
 */
#include "button.h"

#include <algorithm>

#include "caches.h"
#include "rounded.h"

GtkButton::GtkButton(Display* display, Window window, GC gc, SStyle_Manager* styles, int x, int y,
                     int x2, int y2, std::string text)
    : PvWidget(display, window, gc, styles, x, y, x2, y2, "GtkButton", std::move(text)) {}

// The action is posted before on_click runs, so the callback can already see it. A second
// activation before the owner clears the first overwrites it.
void GtkButton::activate() {
  if (action != 0) {
    action_pending = true;
    pending_action = action;
  }
  if (on_click) on_click();
}

bool GtkButton::on_button_press(int px, int py, int button) {
  if (!pv_widget_take_press(*this, px, py, button)) return false;
  pressed = true;
  return true;
}

// Releasing outside cancels the click but still consumes the release, so
// the window redraws the button unpressed.
bool GtkButton::on_button_release(int px, int py, int button) {
  // Another button's release is not consumed and leaves the press standing.
  if (!pressed || button != 1) return false;
  pressed = false;
  if (visible && pv_widget_contains(*this, px, py)) activate();
  return true;
}

bool GtkButton::on_key(KeySym keysym, const char*) {
  if (!pv_activation_key(*this, keysym)) return false;
  activate();
  return true;
}

void GtkButton::draw(Drawable target) {
  if (!visible) return;
  SStyle s = pv_widget_style(*this);
  if (!enabled) pv_style_disabled(*this, s, disabled_rgb);
  // `s` is a local copy, so the exchanged colours last for this draw only.
  if (pressed) {
    std::swap(s.bg_pixel, s.active_pixel);
    s.bg_rgb = s.active_rgb;
  }
  xf::draw_polished_control(display, target, gc, s, x, y, x2, y2);
  const int w = width(), h = height();
  if (emphasized) {
    XSetForeground(display, gc, s.border_pixel);
    // X takes these sizes as unsigned; without the test a tiny button would wrap to a huge
    // rectangle.
    XDrawRectangle(display, target, gc, x + 1, y + 1, w > 2 ? w - 2 : 0, h > 2 ? h - 2 : 0);
  }
  if (s.font && !text.empty()) {
    const int p = pv_text_inset(s);
    std::string caption = xf::fit_text(s, text, w - 2 * p);
    if (!caption.empty()) {
      XSetFont(display, gc, s.font->fid);
      XSetForeground(display, gc, s.fg_pixel);
      const int tw = xf::text_width_cached(s.font, caption);
      // Centres the caption but never starts it left of the inset: w = 100, tw = 60 and p = 8 give
      // x + 20. The next line pulls it back if it would run into the right inset.
      int tx = w >= tw ? x + std::max(p, (w - tw) / 2) : x + p;
      if (x2 - p - tw >= x + p) tx = std::min(tx, x2 - p - tw);
      const int sum = h + s.font->ascent - s.font->descent;
      // Integer division truncates towards zero, hence the extra -1 for negative sums: -3 gives -4
      // / 2 = -2, where -3 / 2 would give -1.
      const int by = y + (sum >= 0 ? sum / 2 : (sum - 1) / 2);  // floor
      XDrawString(display, target, gc, tx, by, caption.data(), static_cast<int>(caption.size()));
    }
  }
  if (focused) {
    XSetForeground(display, gc, s.border_pixel);
    XDrawRectangle(display, target, gc, x + 3, y + 3, std::max(w - 6, 0), std::max(h - 6, 0));
  }
  XFlush(display);
}
