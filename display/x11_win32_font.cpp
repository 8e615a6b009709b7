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

int extent(HDC dc, const std::wstring& text) {
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

}  // namespace

}  // namespace x11_win32

using namespace x11_win32;

extern "C" {

XFontStruct* XLoadQueryFont(Display*, const char* name) {
  LayerLock lock(layer().mu);
  const FontRequest r = request_for(name);
  HFONT hfont = CreateFontW(r.height, 0, 0, 0, r.weight, r.italic, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                            r.pitch_and_family, r.face);
  if (!hfont) return nullptr;
  TEXTMETRICW metrics = {};
  int m_width = 0;
  {
    MeasuringDc measuring(hfont);
    GetTextMetricsW(measuring.dc, &metrics);
    m_width = extent(measuring.dc, L"M");
  }
  auto info = std::make_unique<XFontStruct>();  // all else zero
  info->fid = layer().next_font++;
  info->min_char_or_byte2 = 32;
  info->max_char_or_byte2 = 255;
  // The fixed face's cells are all as wide as its "M".
  const bool fixed = (r.pitch_and_family & FIXED_PITCH) != 0;
  info->min_bounds.width = fixed ? m_width : metrics.tmAveCharWidth;
  info->max_bounds.width = fixed ? m_width : metrics.tmMaxCharWidth;
  info->min_bounds.ascent = info->max_bounds.ascent = info->ascent = metrics.tmAscent;
  info->min_bounds.descent = info->max_bounds.descent = info->descent = metrics.tmDescent;
  XFontStruct* result = info.get();
  layer().fonts[result->fid] = FontImpl{hfont, std::move(info)};
  return result;
}

int XFreeFont(Display*, XFontStruct* font_struct) {
  LayerLock lock(layer().mu);
  if (!font_struct) return 0;
  auto it = layer().fonts.find(font_struct->fid);
  if (it != layer().fonts.end()) {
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
  MeasuringDc measuring(it->second.hfont);
  return extent(measuring.dc, widen(string, static_cast<size_t>(count)));
}

}  // extern "C"
