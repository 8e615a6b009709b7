/*
 * Answers repeated font, text-width and colour queries from maps in memory and turns to Xlib on a
 * miss. The switch read by caching_on decides whether the maps are used at all. Fonts and pixels
 * stay once stored, while the width map is emptied whole when a limit is reached.
 */
#include "caches.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace xf {

int g_no_cache = -1;
std::map<FontKey, XFontStruct*> g_font_cache;
TextWidthCache g_text_widths;
std::map<ColorKey, unsigned long> g_color_cache;
CacheCounts g_cache_counts;

static bool caching_on() {
  if (g_no_cache < 0) {
    const char* env = std::getenv("PEVRA_NO_CACHE");
    g_no_cache = env && (std::strcmp(env, "1") == 0 || std::strcmp(env, "on") == 0) ? 1 : 0;
  }
  return g_no_cache == 0;
}

XFontStruct* load_font_cached(Display* display, const std::string& name) {
  if (name.empty()) return nullptr;
  bool on = caching_on();
  FontKey key{display, name};
  if (on) {
    auto it = g_font_cache.find(key);
    if (it != g_font_cache.end()) {
      ++g_cache_counts.font_hits;
      return it->second;
    }
  }
  ++g_cache_counts.font_misses;
  XFontStruct* font = XLoadQueryFont(display, name.c_str());
  // A failed load is not stored, so the name is tried again. The key is moved from only here,
  // after the lookup is done with it.
  if (font && on) g_font_cache.emplace(std::move(key), font);
  return font;
}

int text_width_cached(XFontStruct* font, const std::string& text) {
  int length = static_cast<int>(text.size());
  if (!font) return 8 * length;
  if (!caching_on()) return XTextWidth(font, text.data(), length);
  if (text.size() > kMaxCachedTextBytes) {
    ++g_cache_counts.text_misses;
    return XTextWidth(font, text.data(), length);
  }
  // One key buffer for every lookup: a hit then costs no allocation.
  static std::string key;
  char id[24];
  char* id_end = std::to_chars(id, id + sizeof id, static_cast<unsigned long>(font->fid)).ptr;
  key.assign(id, id_end);
  // The NUL ends the digits: without it, font 1 with "23" and font 12 with "3" would share the key
  // "123".
  key += '\0';
  key += text;
  TextWidthCache& cache = g_text_widths;
  auto it = cache.widths.find(key);
  if (it != cache.widths.end()) {
    ++g_cache_counts.text_hits;
    return it->second;
  }
  ++g_cache_counts.text_misses;
  int width = XTextWidth(font, text.data(), length);
  // Checked before the insert, so both limits hold afterwards; a lone key, at most 256 text bytes
  // plus the id and NUL, always fits.
  if (cache.widths.size() >= kMaxTextWidths || cache.key_bytes + key.size() > kMaxTextKeyBytes) {
    cache.widths.clear();
    cache.key_bytes = 0;
  }
  cache.widths.emplace(key, width);
  cache.key_bytes += key.size();
  return width;
}

unsigned long alloc_color_cached(Display* display, int screen, int r, int g, int b) {
  // Only the low 8 bits of each channel count: 256 becomes 0 and -1 becomes 255.
  unsigned rgb = static_cast<unsigned>((r & 255) << 16 | (g & 255) << 8 | (b & 255));
  bool on = caching_on();
  ColorKey key{display, screen, rgb};
  if (on) {
    auto it = g_color_cache.find(key);
    if (it != g_color_cache.end()) {
      ++g_cache_counts.color_hits;
      return it->second;
    }
  }
  ++g_cache_counts.color_misses;
  XColor color{};
  // X channels have 16 bits, so 255 becomes 65280.
  color.red = static_cast<unsigned short>((r & 255) << 8);
  color.green = static_cast<unsigned short>((g & 255) << 8);
  color.blue = static_cast<unsigned short>((b & 255) << 8);
  color.flags = DoRed | DoGreen | DoBlue;
  if (!XAllocColor(display, PVXDefaultColormap(display, screen), &color))
    return PVXBlackPixel(display, screen);
  if (on) g_color_cache[key] = color.pixel;
  return color.pixel;
}

}  // namespace xf
