/*
 * Breaks the label's text into lines and paints those that fit. wrap_lines() strips the marks and
 * fills each line with as many words as the width allows; draw() places the block by `yalign` and
 * each line by `xalign`, with the highlight under the text. No layout is kept: every visible draw
 * wraps again, so changes to text, size or style need no extra call.
 */
#include "label.h"

#include <algorithm>

#include "caches.h"
#include "rounded.h"
#include "themes.h"

GtkLabel::GtkLabel(Display* display, Window window, GC gc, SStyle_Manager* styles, int x, int y,
                   int x2, int y2, std::string text)
    : PvWidget(display, window, gc, styles, x, y, x2, y2, "GtkLabel", std::move(text)) {
  disabled_rgb = g_theme ? pv_srgb(g_theme->muted) : Srgb{140, 140, 140};
  selection_rgb = g_theme ? pv_srgb(g_theme->surface) : Srgb{160, 190, 230};
}

// "&x" shows x, "&&" shows "&", a trailing "&" shows nothing.
static std::string without_mnemonics(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (++i == text.size()) break;
    }
    out += text[i];
  }
  return out;
}

std::vector<std::string> GtkLabel::wrap_lines(const SStyle& s) const {
  const std::string source = mnemonic ? without_mnemonics(text) : text;
  if (!wrap) return {source};
  const int room = width() - 2 * pv_text_inset(s);
  std::vector<std::string> lines;
  std::string line;
  size_t pos = 0;
  // With room for ten equal characters, "one two three" gives "one two" and "three". A double
  // space yields an empty word, which keeps the extra space inside a line, while leading spaces
  // are dropped because the line is still empty.
  for (;;) {
    size_t space = source.find(' ', pos);
    std::string word = source.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
    if (line.empty()) {
      line = word;  // a word wider than the label stays whole on its own line
    } else if (std::string candidate = line + " " + word; xf::text_width_cached(s.font, candidate) <= room) {
      line = std::move(candidate);
    } else {
      lines.push_back(line);
      line = word;
    }
    if (space == std::string::npos) break;
    pos = space + 1;
  }
  // The last line is still pending when the loop ends; pushing it even when empty keeps the result
  // from being empty.
  lines.push_back(line);
  return lines;
}

void GtkLabel::draw(Drawable target) {
  if (!visible) return;
  SStyle s = pv_widget_style(*this);
  if (!enabled) pv_style_disabled(*this, s, disabled_rgb);
  const std::vector<std::string> lines = wrap_lines(s);
  const int n = static_cast<int>(lines.size());
  // Without a font a fixed line height still lets the highlight be placed.
  const int lh = s.font ? xf::font_height(s) + 2 : 14;
  const int p = pv_text_inset(s);
  const int w = width();
  // Shares out the spare height: three lines of 14 in a height of 60 leave 18, so 0.5 starts the
  // block 9 pixels down.
  const int top = y + static_cast<int>((height() - lh * n) * yalign);
  // Stops at the first line whose bottom would pass y2, so no line is drawn half outside.
  for (int i = 0; i < n && top + lh * i + lh <= y2; ++i) {
    const int ly = top + lh * i;
    const int tw = xf::text_width_cached(s.font, lines[i]);
    // With w = 100, p = 8 and tw = 44, 40 pixels are free and 0.5 gives x + 28. A line that is too
    // wide has negative free space and is held at the inset, so its beginning shows.
    const int lx = std::max(x + p, x + p + static_cast<int>((w - 2 * p - tw) * xalign));
    if (selectable && sel_start >= 0 && sel_start < sel_end && n == 1) {
      // Measured on the stored text, marks included; kept within the text.
      const size_t start = std::min(static_cast<size_t>(sel_start), text.size());
      const size_t end = std::min(static_cast<size_t>(sel_end), text.size());
      XSetForeground(display, gc, pv_widget_pixel(*this, selection_rgb));
      XFillRectangle(display, target, gc, lx + xf::text_width_cached(s.font, text.substr(0, start)),
                     ly + 1, xf::text_width_cached(s.font, text.substr(start, end - start)),
                     std::max(lh - 2, 0));
    }
    if (s.font && !lines[i].empty()) {
      XSetFont(display, gc, s.font->fid);
      XSetForeground(display, gc, s.fg_pixel);
      XDrawString(display, target, gc, lx, ly + s.font->ascent, lines[i].data(),
                  static_cast<int>(lines[i].size()));
    }
  }
  XFlush(display);
}
