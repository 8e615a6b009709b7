/*
 * Holds one line of bytes, edits it from keys and the pointer, and paints the part in view. Input
 * moves `cursor` and `anchor`, then ensure_cursor_visible() adjusts `scroll`. Drawing and
 * hit-testing both start from text_x() - scroll, so a click finds the byte that is shown there.
 * Typed text and set_text() share the digit, case and length filters, but only key edits call
 * on_change.
 */
#include "entry.h"

#include <algorithm>

#include "caches.h"
#include "design.h"
#include "rounded.h"
#include "themes.h"

namespace {

bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Only ASCII letters are changed; other bytes, and modes other than 1 and 2, pass through.
char with_case(char c, int case_mode) {
  if (case_mode == 1 && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (case_mode == 2 && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

// Width of the first i bytes of `text`.
int prefix_width(XFontStruct* font, const std::string& text, int i) {
  // draw() measures `cursor` and `anchor` without clamping them, so positions the owner set out of
  // range are bounded here: zero or less gives 0, too large gives the width of the whole text.
  if (i <= 0) return 0;
  return xf::text_width_cached(font, text.substr(0, std::min(static_cast<size_t>(i), text.size())));
}

// The entry's padding follows the design's radius alone, not the font, so
// the caret starts at the same place whatever the style.
int entry_inset() { return rounded_design_active() ? xf::design_padding(0) : 8; }

}  // namespace

GtkEntry::GtkEntry(Display* display, Window window, GC gc, SStyle_Manager* styles, int x, int y,
                   int x2, int y2)
    : PvWidget(display, window, gc, styles, x, y, x2, y2, "GtkEntry", "Sample text") {
  // Colours are copied at construction, so the theme must be chosen before the entry is built.
  // Owners may still overwrite each field afterwards.
  if (const PvTheme* t = g_theme) {
    bg_rgb = pv_srgb(t->surface);
    disabled_bg_rgb = pv_srgb(t->surface);
    focus_rgb = pv_srgb(t->accent);
    selection_rgb = pv_srgb(t->selection);
    placeholder_rgb = pv_srgb(t->muted);
    disabled_rgb = pv_srgb(t->muted);
    cursor_rgb = pv_srgb(t->fg);
  } else {
    bg_rgb = {255, 255, 255};
    disabled_bg_rgb = {235, 235, 235};
    focus_rgb = {60, 120, 200};
    selection_rgb = {180, 205, 245};
    placeholder_rgb = {150, 150, 150};
    disabled_rgb = {140, 140, 140};
    cursor_rgb = {20, 20, 20};
  }
}

int GtkEntry::length() const { return static_cast<int>(text.size()); }

int GtkEntry::inner_width() const { return width() - 2 * entry_inset(); }

int GtkEntry::char_x(int i) const { return prefix_width(pv_widget_style(*this).font, text, i); }

int GtkEntry::text_x() const {
  int tx = x + entry_inset();
  if (align > 0 && !text.empty()) {
    // With 100 pixels inside and 60 of text, 40 are free: centred text moves by 20, right-aligned
    // by 40. Text that does not fit starts at the inset, and `scroll` decides what is seen.
    const int free = inner_width() - char_x(length());
    if (free > 0) tx += align == 1 ? free / 2 : free;
  }
  return tx;
}

int GtkEntry::nearest_boundary(int px) const {
  // Subtracting `scroll` gives the window position of byte 0, the same origin that draw() uses.
  return pv_nearest_boundary(pv_widget_style(*this).font, text, 0, length(), text_x() - scroll, px);
}

void GtkEntry::ensure_cursor_visible() {
  const int c = char_x(cursor);
  const int inner = inner_width();
  // With 100 pixels inside and the caret at 130, `scroll` becomes 30 and the caret sits at the
  // right edge. The left-edge test comes second so that it wins when the entry is narrower than
  // its insets and `inner` is negative.
  if (c - scroll > inner) scroll = c - inner;
  if (c < scroll) scroll = c;
  if (scroll < 0) scroll = 0;
}

void GtkEntry::set_text(std::string s) {
  std::string content;
  // Filtering comes before the cut, so rejected bytes use up no length: digits only with a maximum
  // of 3 turns "a1b2c3d4" into "1234" and then "123".
  for (char c : s) {
    if (digits_only && !digit(c)) continue;
    content += with_case(c, case_mode);
  }
  if (max_length > 0 && content.size() > static_cast<size_t>(max_length))
    content.resize(max_length);
  text = std::move(content);
  cursor = anchor = length();
  // Drops the scroll of the old content; the next call works it out for the new caret.
  scroll = 0;
  ensure_cursor_visible();
}

// The owner may change `text`, `cursor` or `anchor` directly; editing must
// never reach past the content.
void GtkEntry::clamp_positions() {
  cursor = std::clamp(cursor, 0, length());
  anchor = std::clamp(anchor, 0, length());
}

void GtkEntry::delete_selection() {
  const int lo = std::min(anchor, cursor), hi = std::max(anchor, cursor);
  // Needs both positions within the text, since erase() throws when `lo` is past the end. on_key()
  // clamps them before any deletion.
  text.erase(lo, hi - lo);
  cursor = anchor = lo;
}

bool GtkEntry::on_button_press(int px, int py, int button) {
  if (!pv_widget_take_press(*this, px, py, button)) return false;
  cursor_shown = true;
  // Setting both ends drops the old selection and makes this point the fixed end of a drag. With
  // `select_on_click` the whole text is selected instead, and a drag then moves only the end held
  // by `cursor`.
  cursor = anchor = nearest_boundary(px);
  if (select_on_click) {
    anchor = 0;
    cursor = length();
  }
  dragging = true;
  ensure_cursor_visible();
  return true;
}

bool GtkEntry::on_key(KeySym keysym, const char* key_text) {
  if (!focused || !enabled) return false;
  cursor_shown = true;
  clamp_positions();
  // Handled ahead of the `editable` test so that a read-only entry still activates. Return is
  // consumed even without a callback.
  if (pv_is_return(keysym)) {
    if (on_activate) on_activate();
    return true;
  }
  const int lo = std::min(anchor, cursor), hi = std::max(anchor, cursor);
  const bool selection = lo != hi;
  auto caret_to = [this](int pos) {
    cursor = anchor = pos;
    ensure_cursor_visible();
    return true;
  };
  switch (keysym) {
    // With a selection, Left and Right go to its edge instead of moving one byte: anchor 2 and
    // cursor 5 give 2 or 5. Without one, Left from 5 gives 4.
    case XK_Left: return caret_to(selection ? lo : std::max(cursor - 1, 0));
    case XK_Right: return caret_to(selection ? hi : std::min(cursor + 1, length()));
    case XK_Home: return caret_to(0);
    case XK_End: return caret_to(length());
    default: break;
  }
  if (!editable) return false;

  // Edits leave through here, with on_change last so that the callback sees the final text, caret
  // and scroll.
  auto edited = [this] {
    ensure_cursor_visible();
    if (on_change) on_change();
    return true;
  };
  if (keysym == XK_BackSpace || keysym == XK_Delete) {
    if (selection) {
      delete_selection();
    } else if (keysym == XK_BackSpace && cursor > 0) {
      // In "abc" with the caret at 2, BackSpace leaves "ac" with the caret at 1, while Delete
      // leaves "ab" with the caret still at 2.
      text.erase(cursor - 1, 1);
      cursor = anchor = cursor - 1;
    } else if (keysym == XK_Delete && cursor < length()) {
      text.erase(cursor, 1);
      anchor = cursor;
    } else {
      return true;  // nothing to delete at this end
    }
    return edited();
  }

  // A key that carries no printable text is handed back before the selection is touched.
  if (!key_text || !pv_printable(key_text[0])) return false;
  // The selection goes first so that its bytes no longer count against `max_length`: a full entry
  // of 5 with 2 selected has room for 2 new ones.
  if (selection) delete_selection();
  for (const char* p = key_text; *p; ++p) {
    if (!pv_printable(*p) || (digits_only && !digit(*p))) continue;
    if (max_length > 0 && length() >= max_length) break;
    text.insert(text.begin() + cursor, with_case(*p, case_mode));
    ++cursor;
  }
  anchor = cursor;
  return edited();  // also when the filters took every byte
}

void GtkEntry::draw(Drawable target) {
  if (!visible) return;
  const SStyle s = pv_widget_style(*this);
  const int h = height();

  // Painting runs back to front: box, selection, text, caret. Another order would let the fills
  // cover the text.
  pv_draw_field_box(*this, target, s, enabled ? bg_rgb : disabled_bg_rgb, focus_rgb);

  // Text is drawn only in the band from x + 3 to x2 - 3, inside the focus
  // ring; the selection is cut to the same columns, so a scrolled selection
  // never paints over the widgets beside the entry.
  const int left = x + 3, right = x2 - 3;
  const int origin = text_x() - scroll;  // where byte 0 is drawn
  const int lo = std::min(anchor, cursor), hi = std::max(anchor, cursor);
  // The fill height h - 8 is passed as unsigned, so a low entry must be skipped rather than
  // allowed to wrap.
  if (lo != hi && (focused || !hide_selection) && h > 8) {
    const int from = std::max(origin + prefix_width(s.font, text, lo), left);
    const int to = std::min(origin + prefix_width(s.font, text, hi), right);
    if (to > from) {
      XSetForeground(display, gc, pv_widget_pixel(*this, selection_rgb));
      XFillRectangle(display, target, gc, from, y + 4, to - from, h - 8);
    }
  }

  if (s.font) {
    // A character that overlaps the band is drawn only as far as the band
    // goes: whole, its pixels would cover the focus ring and the rounded
    // corners at either end.
    XRectangle band{static_cast<short>(left), static_cast<short>(y + 3),
                    static_cast<unsigned short>(std::max(right - left, 0)),
                    static_cast<unsigned short>(std::max(h - 6, 0))};
    XSetClipRectangles(display, gc, 0, 0, &band, 1, Unsorted);
    XSetFont(display, gc, s.font->fid);
    const int baseline = y + (h + s.font->ascent - s.font->descent) / 2;
    if (!text.empty()) {
      XSetForeground(display, gc, enabled ? s.fg_pixel : pv_widget_pixel(*this, disabled_rgb));
      const bool hidden = masked && !reveal;
      int cx = origin;
      // Bytes are drawn one at a time at positions measured on the real text, even when "*" is
      // shown, so caret and clicks agree with what is seen. Bytes wholly outside the band are
      // skipped.
      for (int i = 0; i < length() && cx < right; ++i) {
        const int next = origin + prefix_width(s.font, text, i + 1);
        if (left < next) XDrawString(display, target, gc, cx, baseline, hidden ? "*" : &text[i], 1);
        cx = next;
      }
    } else if (!placeholder.empty()) {
      XSetForeground(display, gc, pv_widget_pixel(*this, placeholder_rgb));
      // With no text, text_x() ignores `align`, so the placeholder starts at the inset.
      XDrawString(display, target, gc, text_x(), baseline, placeholder.data(),
                  static_cast<int>(placeholder.size()));
    }
    // The clip would stay in the gc and cut whatever is drawn with it next.
    XSetClipMask(display, gc, None);
  }

  if (focused && enabled && cursor_shown) {
    const int cx = origin + prefix_width(s.font, text, cursor);
    XSetForeground(display, gc, pv_widget_pixel(*this, cursor_rgb));
    XGCValues thin;
    thin.line_width = 0;  // one pixel wide, both ends drawn, whatever the ring left set
    XChangeGC(display, gc, GCLineWidth, &thin);
    XDrawLine(display, target, gc, cx, y + 5, cx, y2 - 5);
  }
  XFlush(display);
}

bool pv_entry_drag_motion(GtkEntry& e, int px) {
  if (!e.dragging) return false;
  // Far outside the entry the nearest byte may be out of view; the following call then scrolls to
  // it, which lets a drag select more than is visible.
  e.cursor = e.nearest_boundary(px);
  e.ensure_cursor_visible();
  return true;
}

bool pv_entry_drag_release(GtkEntry& e, int button) {
  // Another button's release does not end the drag.
  if (!e.dragging || button != 1) return false;
  e.dragging = false;
  return true;
}
