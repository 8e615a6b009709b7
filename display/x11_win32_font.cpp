// X font names as GDI fonts of two families, and text measured through GDI.
#include "x11_win32_impl.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace x11_win32 {


namespace {

// What an X font name asks GDI for.
struct FontRequest {
  int height;  // negative: a character (em) height in pixels
  int weight;
  bool italic;
  const wchar_t* face;
  BYTE pitch_and_family;
};

bool contains_any(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* word : words)
    if (text.find(word) != std::string::npos) return true;
  return false;
}

// Field 7 of an XLFD name ("-misc-fixed-medium-r-normal--13-*") is its
// pixel size; short names and unset sizes get 13 pixels.
int pixel_height(const std::string& name) {
  size_t start = 0;
  for (int field = 0; field < 7; ++field) {
    start = name.find('-', start);
    if (start == std::string::npos) return -13;
    ++start;
  }
  // Leading digits as atoi reads them; sizes beyond an int are no size.
  const long long n = std::strtoll(name.c_str() + start, nullptr, 10);
  return n > 0 && n <= INT_MAX ? -static_cast<int>(n) : -13;
}

FontRequest request_for(const char* name) {
  std::string lower = name ? name : "fixed";
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool fixed = contains_any(lower, {"fixed", "courier", "mono"});
  return {pixel_height(lower), contains_any(lower, {"bold"}) ? FW_BOLD : FW_NORMAL,
          contains_any(lower, {"-i-", "italic", "oblique"}), fixed ? L"Consolas" : L"Tahoma",
          static_cast<BYTE>(fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS)};
}

// A memory DC with `font` selected for measuring; restored and deleted
// when the scope ends.
struct MeasuringDc {
  HDC dc;
  HGDIOBJ old;
  explicit MeasuringDc(HFONT font) : dc(CreateCompatibleDC(nullptr)), old(SelectObject(dc, font)) {}
  ~MeasuringDc() {
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  MeasuringDc(const MeasuringDc&) = delete;
  MeasuringDc& operator=(const MeasuringDc&) = delete;
};

int extent(HDC dc, const wchar_t* text, int length) {
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, text, length, &size);
  return size.cx;
}

HFONT create_font(const FontRequest& r, int height, int width) {
  return CreateFontW(height, width, 0, 0, r.weight, r.italic, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                     r.pitch_and_family, r.face);
}

// The GDI font for a request. X's misc-fixed cells are as high as the
// name's pixel size and about half as wide (7 by 13, 10 by 20); the fixed
// face is asked for that cell, so text views lay out the same rows and
// columns as on X.
HFONT create_font(const FontRequest& r) {
  const bool fixed = (r.pitch_and_family & FIXED_PITCH) != 0;
  return fixed ? create_font(r, -r.height, (-r.height + 1) / 2) : create_font(r, r.height, 0);
}

// The advance width of one UTF-16 unit, asked of GDI once per font.
int unit_width(FontImpl& font, wchar_t unit) {
  if (unit < 256) return font.latin_widths[unit];
  auto it = font.other_widths.find(unit);
  if (it != font.other_widths.end()) return it->second;
  MeasuringDc measuring(font.hfont);
  const int width = extent(measuring.dc, &unit, 1);
  font.other_widths.emplace(unit, width);
  return width;
}

bool is_surrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

}  // namespace

long long text_width(FontImpl& font, const char* text, size_t length) {
  long long width = 0;
  size_t ascii = 0;  // ASCII is its own UTF-16: no conversion needed
  while (ascii < length && text[ascii] > 0) width += font.latin_widths[text[ascii++] & 0x7F];
  if (ascii == length || text[ascii] == 0) return width;
  const std::wstring rest = widen(text + ascii, length - ascii);
  for (size_t i = 0; i < rest.size(); ++i) {
    if (!is_surrogate(rest[i])) {
      width += unit_width(font, rest[i]);
      continue;
    }
    // A character beyond the basic plane: two units that GDI measures
    // together; rare enough to ask every time.
    const int units = i + 1 < rest.size() && is_surrogate(rest[i + 1]) ? 2 : 1;
    MeasuringDc measuring(font.hfont);
    width += extent(measuring.dc, rest.c_str() + i, units);
    i += units - 1;
  }
  return width;
}

}  // namespace x11_win32

using namespace x11_win32;

extern "C" {

XFontStruct* XLoadQueryFont(Display*, const char* name) {
  LayerLock lock(layer().mu);
  const FontRequest r = request_for(name);
  FontImpl font;
  font.hfont = create_font(r);
  if (!font.hfont) return nullptr;
  TEXTMETRICW metrics = {};
  {
    MeasuringDc measuring(font.hfont);
    GetTextMetricsW(measuring.dc, &metrics);
    // GDI's advance widths are what its text extents add up.
    if (!GetCharWidth32W(measuring.dc, 0, 255, font.latin_widths))
      for (wchar_t c = 0; c < 256; ++c) font.latin_widths[c] = extent(measuring.dc, &c, 1);
  }
  const int m_width = font.latin_widths['M'];
  auto info = std::make_unique<XFontStruct>();  // all else zero
  info->fid = layer().next_font++;
  info->min_char_or_byte2 = 32;
  info->max_char_or_byte2 = 255;
  // The fixed face's cells are all as wide as its "M".
  const bool fixed = (r.pitch_and_family & FIXED_PITCH) != 0;
  info->min_bounds.width = fixed ? m_width : metrics.tmAveCharWidth;
  info->max_bounds.width = fixed ? m_width : metrics.tmMaxCharWidth;
  // A face may round the cell it was asked for by a pixel; the fixed face
  // still reports X's cell (the difference goes to the ascent), which is
  // what rows are laid out by.
  const int ascent = fixed ? -r.height - metrics.tmDescent : metrics.tmAscent;
  info->min_bounds.ascent = info->max_bounds.ascent = info->ascent = ascent;
  info->min_bounds.descent = info->max_bounds.descent = info->descent = metrics.tmDescent;
  XFontStruct* result = info.get();
  font.info = std::move(info);
  layer().fonts[result->fid] = std::move(font);
  return result;
}

int XFreeFont(Display*, XFontStruct* font_struct) {
  LayerLock lock(layer().mu);
  if (!font_struct) return 0;
  auto it = layer().fonts.find(font_struct->fid);
  if (it != layer().fonts.end()) {
    forget_font(it->second.hfont);
    DeleteObject(it->second.hfont);
    layer().fonts.erase(it);  // frees the struct the caller held
  }
  return 1;
}

int XTextWidth(XFontStruct* font_struct, const char* string, int count) {
  LayerLock lock(layer().mu);
  if (!string || !font_struct || count <= 0) return 0;
  auto it = layer().fonts.find(font_struct->fid);
  // A struct whose font is gone still gets an estimate rather than a failure.
  if (it == layer().fonts.end()) return count * font_struct->max_bounds.width;
  const long long width = text_width(it->second, string, static_cast<size_t>(count));
  return static_cast<int>(std::min<long long>(width, INT_MAX));
}

}  // extern "C"
