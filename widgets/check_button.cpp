/*
 * Keeps a check box's state and paints it. Input arrives through the free functions: a press only
 * marks the box, and a release inside it or an activation key ends in toggle(). set_active() is
 * the path for code and notifies only on a change. Both update the state before they call back, so
 * a callback reads the new value.
 */
#include "check_button.h"

#include "rounded.h"
#include "themes.h"

// The box colour is taken from the theme once, here; a theme chosen after construction does not
// reach it.
GtkCheckButton::GtkCheckButton(Display* display, Window window, GC gc, SStyle_Manager* styles,
                               int x, int y, int x2, int y2, std::string text)
    : PvWidget(display, window, gc, styles, x, y, x2, y2, "GtkCheckButton", std::move(text)),
      box_rgb(g_theme ? pv_srgb(g_theme->surface) : Srgb{255, 255, 255}) {}

void GtkCheckButton::set_active(bool state) {
  // Returning before `inconsistent` is cleared means that setting the current value leaves a mixed
  // box mixed.
  if (state == active) return;
  active = state;
  inconsistent = false;
  if (on_toggled) on_toggled(state);
}

void GtkCheckButton::toggle() {
  active = !active;
  inconsistent = false;
  // on_click is read from the box after on_toggled returns, so on_toggled must not destroy the
  // box.
  if (on_toggled) on_toggled(active);
  if (on_click) on_click();
}

bool pv_check_press(GtkCheckButton& c, int px, int py, int button) {
  if (!pv_widget_take_press(c, px, py, button)) return false;
  c.pressed = true;
  return true;
}

// Releasing outside cancels the click; the box still redraws unpressed.
PvCheckRelease pv_check_release(GtkCheckButton& c, int px, int py, int button) {
  if (!c.pressed) return PvCheckRelease::not_pressed;
  if (button != 1) return PvCheckRelease::dropped;
  // Cleared before toggle() so that the callbacks find the box already unpressed.
  c.pressed = false;
  if (c.visible && pv_widget_contains(c, px, py)) c.toggle();
  return PvCheckRelease::redraw;
}

bool pv_check_key(GtkCheckButton& c, KeySym keysym) {
  if (!pv_activation_key(c, keysym)) return false;
  c.toggle();
  return true;
}

static void set_line_width(Display* display, GC gc, int width) {
  XSetLineAttributes(display, gc, width, LineSolid, CapButt, JoinMiter);
}

void GtkCheckButton::draw(Drawable target) {
  if (!visible) return;
  SStyle s = pv_widget_style(*this);
  if (!enabled) pv_style_disabled(*this, s, disabled_rgb);

  const int box = 15;
  const int top = y + (height() - box) / 2, bottom = top + box;
  const bool box_last = indicator_side == 1;
  // On the left the box spans x + 2 to x + 17, six pixels short of the caption at x + 23; on the
  // right it spans x2 - 17 to x2 - 2.
  const int left = box_last ? x2 - 17 : x + 2, right = left + box;
  const int caption_x = box_last ? x + 2 : x + 23;
  const int mid = (top + bottom) / 2, cx = (left + right) / 2;

  XSetForeground(display, gc, pv_widget_pixel(*this, box_rgb));
  const bool card =
      xf::draw_shell(display, target, gc, s, box_rgb, true, 0.0, left, top, right, bottom, true);
  XSetForeground(display, gc, s.border_pixel);
  set_line_width(display, gc, 1);
  if (!card) XDrawRectangle(display, target, gc, left, top, box, box);  // a card has its own

  if (inconsistent || active) {
    XSetForeground(display, gc, s.fg_pixel);
    set_line_width(display, gc, 2);
    if (inconsistent) {
      XDrawLine(display, target, gc, left + 3, mid, right - 3, mid);
    } else {
      // The tick falls 5 rows over 4 columns, then rises 10 rows over 6, which keeps it inside the
      // 15-pixel box.
      XDrawLine(display, target, gc, cx - 5, mid, cx - 1, mid + 5);
      XDrawLine(display, target, gc, cx - 1, mid + 5, cx + 5, mid - 5);
    }
    // Line width stays in the gc, so it goes back to 1 before anything else is drawn with it.
    set_line_width(display, gc, 1);
  }

  if (s.font && !text.empty()) {
    XSetFont(display, gc, s.font->fid);
    XSetForeground(display, gc, s.fg_pixel);
    // Centres the font's full height: height 20, ascent 11 and descent 3 put the baseline at 14,
    // with 3 pixels free above and below.
    XDrawString(display, target, gc, caption_x,
                y + (height() + s.font->ascent - s.font->descent) / 2, text.data(),
                static_cast<int>(text.size()));
  }
  if (focused) {
    XSetForeground(display, gc, s.border_pixel);
    xf::draw_rounded_outline(display, target, gc, s, x, y, x2, y2);
  }
  XFlush(display);
}
