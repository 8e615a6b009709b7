// Text drawn with the GC's font and foreground on a transparent background.
#include "x11_win32_impl.h"

namespace x11_win32 {

static int draw_text(Drawable d, GC gc, int x, int y, const char* string, int length) {
  if (!string) return 0;
  const std::wstring text = widen(string, static_cast<size_t>(std::max(length, 0)));
  return with_gc(d, gc, false, [&](HDC hdc, const _XGC& g, const Applied&, const Box& buffer) {
    // Set by every text call: y is the baseline, as in X.
    SetTextAlign(hdc, TA_BASELINE);
    TextOutW(hdc, x, y, text.c_str(), static_cast<int>(text.size()));
    // Glyphs may overhang their advance; a cell of slack either way covers
    // italics and ClearType's fringes.
    auto font = layer().fonts.find(g.font);
    // GDI's own font when the GC names none: its size is GDI's business.
    if (font == layer().fonts.end()) return buffer;
    const XFontStruct& info = *font->second.info;
    const long long slack = info.max_bounds.width + 2LL;
    const long long width = text_width(font->second, string, static_cast<size_t>(length));
    return Box{x - slack, y - info.ascent - 2LL, x + width + slack, y + info.descent + 2LL};
  });
}

}  // namespace x11_win32

using namespace x11_win32;

extern "C" {

int XDrawString(Display*, Drawable d, GC gc, int x, int y, const char* string, int length) {
  return draw_text(d, gc, x, y, string, length);
}

// No background box: the same drawing as XDrawString.
int XDrawImageString(Display*, Drawable d, GC gc, int x, int y, const char* string, int length) {
  return draw_text(d, gc, x, y, string, length);
}

}  // extern "C"
