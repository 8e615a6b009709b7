#include "caches.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <unordered_map>

namespace xf {

int& no_cache() {
  static int off = -1;
  return off;
}

static bool caching_on() {
  int& off = no_cache();
  if (off < 0) {
    const char* env = std::getenv("PEVRA_NO_CACHE");
    off = env && (std::strcmp(env, "1") == 0 || std::strcmp(env, "on") == 0) ? 1 : 0;
  }
  return off == 0;
}

std::map<FontKey, XFontStruct*>& font_cache() {
  static std::map<FontKey, XFontStruct*> fonts;
  return fonts;
}

// Diagnostics for callers; nothing here prints or resets them.
static int g_cache_counters[6];
int& font_cache_hits() { return g_cache_counters[0]; }
int& font_cache_misses() { return g_cache_counters[1]; }
int& text_cache_hits() { return g_cache_counters[2]; }
int& text_cache_misses() { return g_cache_counters[3]; }
int& color_cache_hits() { return g_cache_counters[4]; }
int& color_cache_misses() { return g_cache_counters[5]; }

XFontStruct* load_font_cached(Display* display, const std::string& name) {
  if (name.empty()) return nullptr;
  bool on = caching_on();
  FontKey key{display, name};
  if (on) {
    auto it = font_cache().find(key);
    if (it != font_cache().end()) {
      ++font_cache_hits();
      return it->second;
    }
  }
  ++font_cache_misses();
  XFontStruct* font = XLoadQueryFont(display, name.c_str());
  if (font && on) font_cache().emplace(std::move(key), font);
  return font;
}

// Widths of every font in one map: the key is the font id's digits, a NUL
// byte, then the text.
static std::unordered_map<std::string, int>& width_cache() {
  static std::unordered_map<std::string, int> widths;
  return widths;
}

// Bounded so that measuring many different strings (every shortening step
// of fit_text adds one) keeps memory flat.
static const size_t kMaxWidths = 8192;

int text_width_cached(XFontStruct* font, const std::string& text) {
  int length = static_cast<int>(text.size());
  if (!font) return 8 * length;
  if (!caching_on()) return XTextWidth(font, text.data(), length);
  // One key buffer for every lookup: a hit then costs no allocation.
  static std::string key;
  char id[24];
  char* id_end = std::to_chars(id, id + sizeof id, static_cast<unsigned long>(font->fid)).ptr;
  key.assign(id, id_end);
  key += '\0';
  key += text;
  auto& widths = width_cache();
  auto it = widths.find(key);
  if (it != widths.end()) {
    ++text_cache_hits();
    return it->second;
  }
  ++text_cache_misses();
  int width = XTextWidth(font, text.data(), length);
  if (widths.size() > kMaxWidths) widths.clear();
  widths.emplace(key, width);
  return width;
}

using ColorKey = std::tuple<Display*, int, unsigned>;

static std::map<ColorKey, unsigned long>& color_cache() {
  static std::map<ColorKey, unsigned long> pixels;
  return pixels;
}

unsigned long alloc_color_cached(Display* display, int screen, int r, int g, int b) {
  unsigned rgb = static_cast<unsigned>((r & 255) << 16 | (g & 255) << 8 | (b & 255));
  bool on = caching_on();
  ColorKey key{display, screen, rgb};
  if (on) {
    auto it = color_cache().find(key);
    if (it != color_cache().end()) {
      ++color_cache_hits();
      return it->second;
    }
  }
  ++color_cache_misses();
  XColor color{};
  color.red = static_cast<unsigned short>((r & 255) << 8);
  color.green = static_cast<unsigned short>((g & 255) << 8);
  color.blue = static_cast<unsigned short>((b & 255) << 8);
  color.flags = DoRed | DoGreen | DoBlue;
  if (!XAllocColor(display, PVXDefaultColormap(display, screen), &color))
    return PVXBlackPixel(display, screen);
  if (on) color_cache()[key] = color.pixel;
  return color.pixel;
}

}  // namespace xf
