// Cards: the shaded, anti-aliased bodies of controls. A rounded rectangle
// with a vertical gradient, a border ring and a soft drop shadow, rendered in
// software once per distinct look, cached, and blended over whatever the
// drawable already shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "pv_x11.h"
#include "styles.h"

namespace xf {

struct CardSpec {
  int width = 0, height = 0;  // the body
  int radius = 0;  // at most half the smaller side
  int border = 0;  // width of the ring that fades toward border_rgb
  int shadow_dy = 0;  // shadow offset, downwards
  int shadow_blur = 0;
  double shadow_alpha = 0;  // caller's strength times the design's shadow_alpha
  Srgb top;  // gradient colour of the body's top row
  Srgb bottom;  // and of its bottom row
  Srgb border_rgb;
  Srgb outer;  // what the card stands on; only the opaque rendering uses it
};

// A card's pixels depend on nothing but its parameters, so they are its key.
using CardKey = CardSpec;
bool operator==(const CardSpec& a, const CardSpec& b);

struct CardKeyHash {
  size_t operator()(const CardKey& key) const;
};

struct CachedCard {
  std::vector<uint32_t> pixels;  // row-major, 0xAARRGGBB, straight (not premultiplied) colour
  int width = 0, height = 0;  // of pixels
  int margin = 0;  // the body's top-left corner lies at (margin, margin)
};

// Room around the body for the shadow and the anti-aliased edge.
int card_margin(const CardSpec& spec);

// The buffer pixels, columns [x0, x1) and rows [y0, y1) (none when x0 >= x1
// or y0 >= y1), that lie so far inside the body, clear of the rounded
// corners and the border ring, that every rendering makes them their row's
// gradient colour, opaque. Radius and border count as none when negative.
struct CardInterior {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
CardInterior card_interior(const CardSpec& spec);

// The card draw_card puts for a body of w x h: the radius clamped to half
// the smaller side, border and shadow from the design tokens (the shadow's
// opacity scaled by `strength`), standing on `outer` (null: the design's
// background).
CardSpec card_spec(int w, int h, int radius, Srgb top, Srgb bottom, Srgb border_rgb,
                   double strength, const Srgb* outer);

// The rendered cards, written only by draw_card on the event-loop thread:
// at most 1024, the 1025th distinct card empties the cache first.
extern std::unordered_map<CardKey, CachedCard, CardKeyHash> g_card_cache;
constexpr size_t kMaxCards = 1024;

// Lookups of draw_card that found a card and that rendered one, kept for the
// tests and benchmarks that show what the cache saves; the program never
// reads them.
struct CardCacheCounts {
  int hits = 0, misses = 0;
};
extern CardCacheCounts g_card_counts;

// The card with its shadow on a transparent ground. An empty buffer (and
// sizes 0) for a body without pixels.
std::vector<uint32_t> render_card_rgba(const CardSpec& spec, int& out_width, int& out_height);

// The same card already composited over spec.outer, as 0x00RRGGBB.
std::vector<uint32_t> render_card(const CardSpec& spec, int& out_width, int& out_height);

// The card's pixels from (src_x, src_y) on, blended over `dest` (pixels of
// the drawable read back at the default depth) into `out`: one 0x00RRGGBB
// value per pixel of `dest`.
void composite_card(const CachedCard& card, int src_x, int src_y, XImage* dest,
                    std::vector<uint32_t>& out);

// Puts a card whose body spans (x, y)-(x2, y2) on `drawable`, with the
// design's border and shadow; `strength` scales the shadow, `outer` (null:
// the design's background) is the ground of the opaque fallback. False when
// cards are unavailable here (too small a body, a display or drawable that
// is not 24-bit TrueColor, no geometry) and the caller must draw flat.
bool draw_card(Display* display, Drawable drawable, GC gc, int x, int y, int x2, int y2, int radius,
               Srgb top, Srgb bottom, Srgb border_rgb, double strength, const Srgb* outer);

}  // namespace xf
