// Process-wide caches of fonts, text widths and colour pixels, so a full
// redraw after every event asks the display only for what is new.
// PEVRA_NO_CACHE=1 (or =on) turns all three off, to measure what they save.
//
// Every object here is written only by the cache operations below, on the
// event-loop thread (the sampler thread never draws); tests and benchmarks
// may reset them between cases.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "pv_x11.h"

struct SStyle;

namespace xf {

// -1 until the first cache operation reads PEVRA_NO_CACHE; then 1 (caching
// off) or 0, for the rest of the process. The benchmarks set it to compare
// both ways in one run.
extern int g_no_cache;

// Loaded fonts by display and name. Fonts are never freed: styles keep
// pointers to them until the process ends.
using FontKey = std::pair<Display*, std::string>;
extern std::map<FontKey, XFontStruct*> g_font_cache;

// Widths of every font in one map: the key is the font id's digits, a NUL
// byte, then the text. `key_bytes` is the sum of the keys' sizes.
struct TextWidthCache {
  std::unordered_map<std::string, int> widths;
  size_t key_bytes = 0;
};
extern TextWidthCache g_text_widths;

// At most this many entries: a new width that would make one more empties
// the map first.
constexpr size_t kMaxTextWidths = 8193;
// Texts longer than this are measured every time, never kept: the entry
// measures every prefix of its text, and keeping them all would grow with
// the square of the text's length.
constexpr size_t kMaxCachedTextBytes = 256;
// A new width whose key would take the keys past this many bytes empties
// the map first.
constexpr size_t kMaxTextKeyBytes = size_t{1} << 20;

// Pixels by display, screen and 0xRRGGBB; it only grows (at most 2^24
// colours per screen).
using ColorKey = std::tuple<Display*, int, unsigned>;
extern std::map<ColorKey, unsigned long> g_color_cache;

// Lookups that found an entry and lookups that did not, kept for the tests
// and benchmarks that show what the caches save; the program never reads
// them. The card cache counts its own (card.h).
struct CacheCounts {
  int font_hits = 0, font_misses = 0;
  int text_hits = 0, text_misses = 0;
  int color_hits = 0, color_misses = 0;
};
extern CacheCounts g_cache_counts;

// Null for an empty name or a font that does not load (tried again next time).
XFontStruct* load_font_cached(Display* display, const std::string& name);

// Without a font every byte is 8 pixels wide.
int text_width_cached(XFontStruct* font, const std::string& text);

// The pixel for a colour of 8-bit channels; the screen's black pixel when the
// display cannot allocate it.
unsigned long alloc_color_cached(Display* display, int screen, int r, int g, int b);

// `text`, or its longest prefix that fits `max_width` pixels with "..."
// appended (without the ellipsis when not even that fits).
std::string fit_text(const SStyle& style, const std::string& text, int max_width);

}  // namespace xf
