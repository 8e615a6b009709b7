#include "text_view.h"

#include <algorithm>

#include "caches.h"
#include "design.h"
#include "rounded.h"
#include "themes.h"

namespace {

const char kSample[] =
    "Long lines wrap at spaces to fit the box; a word too\n"
    "long for a line is cut where it stops fitting.\n"
    "Left and Right move the caret by one byte.\n"
    "Up and Down go to the line above or below.\n"
    "Page Up and Down scroll.";

int row_height(const SStyle& s) { return s.font ? xf::font_height(s) + 4 : 16; }

int rows_of(const GtkTextView& v, const SStyle& s) {
  return std::max(1, (v.height() - 2 * v.pad_px()) / row_height(s));
}

int width_of(XFontStruct* font, const std::string& text, int start, int length) {
  return xf::text_width_cached(font, text.substr(start, length));
}

int length_of(const GtkTextView& v) { return static_cast<int>(v.text.size()); }

// The owner may have put in a shorter text without moving the caret.
int clamped_cursor(const GtkTextView& v) { return std::clamp(v.cursor, 0, length_of(v)); }

// Wraps the paragraph [s, e) into lines that fit `room` pixels, breaking
// after the last space that fits, else after the last byte that fits (at
// least one). An empty paragraph is one empty line, so blank lines show
// and the caret after a newline has a line of its own.
void wrap_paragraph(XFontStruct* font, const std::string& text, int room, int s, int e,
                    std::vector<PvTextLine>& lines) {
  if (s == e) lines.push_back({s, 0});
  while (s < e) {
    if (width_of(font, text, s, e - s) <= room) {
      lines.push_back({s, e - s});
      return;
    }
    int fit = 0, after_space = 0;
    for (int i = 1; i <= e - s && width_of(font, text, s, i) <= room; ++i) {
      fit = i;
      if (text[s + i - 1] == ' ') after_space = i;
    }
    const int brk = after_space > 0 ? after_space : std::max(fit, 1);
    lines.push_back({s, brk});
    s += brk;
  }
}

// The first line whose range, both ends included, holds the caret; at a
// wrap that is the end of the upper line.
int caret_line(const std::vector<PvTextLine>& lines, int cursor) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].start <= cursor && cursor <= lines[i].start + lines[i].length)
      return static_cast<int>(i);
  return static_cast<int>(lines.size()) - 1;
}

int line_origin(const GtkTextView& v, XFontStruct* font, const PvTextLine& line) {
  const int ox = v.x + v.pad_px();
  if (v.align == 0) return ox;
  const int free = v.width() - 2 * v.pad_px() - width_of(font, v.text, line.start, line.length);
  if (free <= 0) return ox;
  return ox + (v.align == 1 ? free / 2 : free);
}

// Start of the text line holding `pos`: just after the newline before it.
int text_line_start(const std::string& text, int pos) {
  if (pos <= 0) return 0;
  const size_t nl = text.rfind('\n', pos - 1);
  return nl == std::string::npos ? 0 : static_cast<int>(nl) + 1;
}

int text_line_end(const std::string& text, int pos) {
  const size_t nl = text.find('\n', pos);
  return nl == std::string::npos ? static_cast<int>(text.size()) : static_cast<int>(nl);
}

// Up and Down keep the column where the target line is long enough, else
// stop at its end; on the first or last line nothing moves.
bool move_vertically(GtkTextView& v, bool down) {
  const int start = text_line_start(v.text, v.cursor);
  const int column = v.cursor - start;
  int target;
  if (down) {
    const int end = text_line_end(v.text, v.cursor);
    if (end == length_of(v)) return false;
    target = end + 1;
  } else {
    if (start == 0) return false;
    target = text_line_start(v.text, start - 1);
  }
  v.cursor = std::min(target + column, text_line_end(v.text, target));
  return true;
}

// Keys that move the caret or scroll; read-only views take them too.
bool navigate(GtkTextView& v, KeySym keysym) {
  switch (keysym) {
    case XK_Left:
      if (v.cursor > 0) --v.cursor;
      break;
    case XK_Right:
      if (v.cursor < length_of(v)) ++v.cursor;
      break;
    case XK_Home:
      v.cursor = text_line_start(v.text, v.cursor);
      break;
    case XK_End:
      v.cursor = text_line_end(v.text, v.cursor);
      break;
    case XK_Up:
    case XK_Down:
      if (!move_vertically(v, keysym == XK_Down)) return true;
      break;
    case XK_Page_Up:
    case XK_Page_Down: {
      std::vector<PvTextLine> lines;
      v.build_lines(lines);
      const int rows = v.visible_rows();
      const int last_top = std::max(0, static_cast<int>(lines.size()) - rows);
      v.top_line = keysym == XK_Page_Up ? std::max(0, v.top_line - rows)
                                        : std::min(v.top_line + rows, last_top);
      return true;  // the caret stays where it is, shown or not
    }
    default:
      return false;
  }
  v.ensure_cursor_visible();
  return true;
}

void edited(GtkTextView& v) {
  if (v.on_change) v.on_change();
}

bool full(const GtkTextView& v) { return v.max_length > 0 && length_of(v) >= v.max_length; }

bool insert_control(GtkTextView& v, bool accepted, char byte) {
  if (!accepted) return false;
  if (full(v)) return true;
  v.text.insert(v.text.begin() + v.cursor++, byte);
  v.ensure_cursor_visible();
  edited(v);
  return true;
}

bool edit(GtkTextView& v, KeySym keysym, const char* typed) {
  if (pv_is_return(keysym)) return insert_control(v, v.accept_newline, '\n');
  if (keysym == XK_Tab) return insert_control(v, v.accept_tab, '\t');
  if (keysym == XK_BackSpace) {
    if (v.cursor == 0) return true;
    v.text.erase(--v.cursor, 1);
    v.ensure_cursor_visible();
    edited(v);
    return true;
  }
  if (keysym == XK_Delete) {
    if (v.cursor == length_of(v)) return true;
    v.text.erase(v.cursor, 1);
    edited(v);
    return true;
  }
  if (!typed || !pv_printable(typed[0])) return false;
  for (const char* c = typed; *c && !full(v); ++c)
    if (pv_printable(*c)) v.text.insert(v.text.begin() + v.cursor++, *c);
  v.ensure_cursor_visible();
  edited(v);
  return true;
}

}  // namespace

GtkTextView::GtkTextView(Display* display, Window window, GC gc, SStyle_Manager* styles, int x,
                         int y, int x2, int y2)
    : PvWidget(display, window, gc, styles, x, y, x2, y2, "GtkTextView", kSample) {
  const PvTheme* theme = g_theme;
  bg_rgb = theme ? pv_srgb(theme->surface) : Srgb{255, 255, 255};
  disabled_bg_rgb = theme ? pv_srgb(theme->surface) : Srgb{235, 235, 235};
  focus_rgb = theme ? pv_srgb(theme->accent) : Srgb{60, 120, 200};
  disabled_rgb = theme ? pv_srgb(theme->muted) : Srgb{140, 140, 140};
  cursor_rgb = theme ? pv_srgb(theme->fg) : Srgb{20, 20, 20};
}

int GtkTextView::pad_px() const {
  if (!rounded_design_active()) return margin;
  return std::max(margin, xf::design_padding(0));
}

int GtkTextView::visible_rows() const { return rows_of(*this, pv_widget_style(*this)); }

void GtkTextView::build_lines(std::vector<PvTextLine>& lines) const {
  lines.clear();
  XFontStruct* font = pv_widget_style(*this).font;
  const int room = width() - 2 * pad_px() - 4;
  const bool wraps = wrap && room > 10;  // too narrow a view does not wrap at all
  const int n = length_of(*this);
  for (int s = 0;;) {
    const int e = text_line_end(text, s);
    if (wraps) {
      wrap_paragraph(font, text, room, s, e, lines);
    } else {
      lines.push_back({s, e - s});
    }
    if (e == n) break;
    s = e + 1;
  }
}

void GtkTextView::ensure_cursor_visible() {
  std::vector<PvTextLine> lines;
  build_lines(lines);
  const int r = caret_line(lines, clamped_cursor(*this));
  const int rows = visible_rows();
  if (r < top_line) top_line = r;
  if (r >= top_line + rows) top_line = r - rows + 1;
}

void GtkTextView::set_text(std::string content) {
  if (max_length > 0 && static_cast<int>(content.size()) > max_length) content.resize(max_length);
  text = std::move(content);
  cursor = 0;
  top_line = 0;
}

bool GtkTextView::on_button_press(int px, int py, int button) {
  // The wheel scrolls three lines a notch and leaves the caret and the focus.
  if ((button == Button4 || button == Button5) && visible && enabled &&
      pv_widget_contains(*this, px, py)) {
    std::vector<PvTextLine> lines;
    build_lines(lines);
    const int last_top = std::max(0, static_cast<int>(lines.size()) - visible_rows());
    top_line = std::clamp(top_line + (button == Button4 ? -3 : 3), 0, last_top);
    return true;
  }
  if (!pv_widget_take_press(*this, px, py, button)) return false;
  cursor_shown = true;
  const SStyle s = pv_widget_style(*this);
  std::vector<PvTextLine> lines;
  build_lines(lines);
  // A press in the margins or below the last whole row lands on the nearest
  // row that is drawn.
  const int shown = std::clamp((py - y - pad_px()) / row_height(s), 0, rows_of(*this, s) - 1);
  const int last = static_cast<int>(lines.size()) - 1;
  const PvTextLine& line = lines[std::clamp(top_line + shown, 0, last)];
  cursor = line.start + pv_nearest_boundary(s.font, text, line.start, line.length,
                                            line_origin(*this, s.font, line), px);
  return true;
}

bool GtkTextView::on_key(KeySym keysym, const char* typed) {
  if (!focused || !enabled) return false;
  cursor_shown = true;
  cursor = clamped_cursor(*this);
  if (navigate(*this, keysym)) return true;
  return editable && edit(*this, keysym, typed);
}

void GtkTextView::draw(Drawable target) {
  if (!visible) return;
  const SStyle s = pv_widget_style(*this);
  pv_draw_field_box(*this, target, s, enabled ? bg_rgb : disabled_bg_rgb, focus_rgb);

  std::vector<PvTextLine> lines;
  build_lines(lines);
  const int n = static_cast<int>(lines.size());
  const int rows = rows_of(*this, s), rh = row_height(s), pad = pad_px();
  if (s.font) {
    XSetFont(display, gc, s.font->fid);
    XSetForeground(display, gc, enabled ? s.fg_pixel : pv_widget_pixel(*this, disabled_rgb));
    for (int i = std::max(0, -top_line); i < rows && top_line + i < n; ++i) {
      const PvTextLine& line = lines[top_line + i];
      if (line.length == 0) continue;
      XDrawString(display, target, gc, line_origin(*this, s.font, line),
                  y + pad + i * rh + s.font->ascent, text.data() + line.start, line.length);
    }
  }

  const int caret = clamped_cursor(*this);
  const int r = caret_line(lines, caret);
  if (show_caret && focused && enabled && cursor_shown && r - top_line >= 0 &&
      r - top_line < rows) {
    const PvTextLine& line = lines[r];
    const int cx =
        line_origin(*this, s.font, line) + width_of(s.font, text, line.start, caret - line.start);
    const int o = y + pad + (r - top_line) * rh;
    XSetForeground(display, gc, pv_widget_pixel(*this, cursor_rgb));
    // One pixel wide, whatever width the focus ring left in the GC.
    XSetLineAttributes(display, gc, 1, LineSolid, CapButt, JoinMiter);
    XDrawLine(display, target, gc, cx, o + 1, cx, o + rh - 3);
  }
  XFlush(display);
}
