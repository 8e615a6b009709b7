// Colours: pixels are 0x00RRGGBB, so there is no colormap to allocate from.
#include "x11_win32_impl.h"

namespace x11_win32 {

// Built once, on first use; C++ makes that safe for concurrent callers.
static const std::map<std::string, unsigned long>& color_names() {
  static const std::map<std::string, unsigned long> names = {
      {"black", 0x000000}, {"white", 0xFFFFFF},  {"red", 0xFF0000},    {"green", 0x00FF00},
      {"blue", 0x0000FF},  {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF},   {"magenta", 0xFF00FF},
      {"gray", 0x808080},  {"grey", 0x808080},   {"orange", 0xFFA500}, {"purple", 0x800080},
  };
  return names;
}

}  // namespace x11_win32

using namespace x11_win32;

extern "C" {

Status XAllocColor(Display*, Colormap, XColor* screen_in_out) {
  if (!screen_in_out) return 0;
  // The high byte of each 16-bit channel.
  screen_in_out->pixel = (static_cast<unsigned long>(screen_in_out->red >> 8) << 16) |
                         (static_cast<unsigned long>(screen_in_out->green >> 8) << 8) |
                         (screen_in_out->blue >> 8);
  return 1;
}

int XQueryColor(Display*, Colormap, XColor* def_in_out) {
  if (!def_in_out) return 0;
  // 257 spreads a byte over the whole 16-bit range: 0xFF gives 0xFFFF.
  def_in_out->red = static_cast<unsigned short>(((def_in_out->pixel >> 16) & 0xFF) * 257);
  def_in_out->green = static_cast<unsigned short>(((def_in_out->pixel >> 8) & 0xFF) * 257);
  def_in_out->blue = static_cast<unsigned short>((def_in_out->pixel & 0xFF) * 257);
  return 1;
}

Status XAllocNamedColor(Display* display, Colormap colormap, const char* color_name,
                        XColor* screen_def_return, XColor* exact_def_return) {
  // Exact names only: no other spelling, no "#rrggbb" or "rgb:" forms.
  auto it = color_names().find(color_name ? color_name : "");
  const bool found = it != color_names().end();
  for (XColor* out : {screen_def_return, exact_def_return}) {
    if (!out) continue;
    out->pixel = found ? it->second : 0;
    XQueryColor(display, colormap, out);
  }
  return found ? 1 : 0;
}

}  // extern "C"
