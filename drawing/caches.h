// Process-wide caches of fonts, text widths and colour pixels, so a full
// redraw after every event asks the display only for what is new.
// PEVRA_NO_CACHE=1 (or =on) turns all three off, to measure what they save.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "pv_x11.h"

struct SStyle;

namespace xf {

// -1 until the first cache operation reads PEVRA_NO_CACHE; then 1 (caching
// off) or 0, for the rest of the process.
int& no_cache();

using FontKey = std::pair<Display*, std::string>;
std::map<FontKey, XFontStruct*>& font_cache();

int& font_cache_hits();
int& font_cache_misses();
int& text_cache_hits();
int& text_cache_misses();
int& color_cache_hits();
int& color_cache_misses();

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
