// The card cache and the put of a card on a drawable: the card is rendered
// once per look, and each frame reads back, blends and puts only the
// card's translucent frame; its opaque interior is filled row by row.
#include <algorithm>
#include <cstring>

#include "card.h"
#include "design.h"

namespace xf {

static bool same(Srgb a, Srgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

bool operator==(const CardSpec& a, const CardSpec& b) {
  return a.width == b.width && a.height == b.height && a.radius == b.radius &&
         a.border == b.border && a.shadow_dy == b.shadow_dy && a.shadow_blur == b.shadow_blur &&
         a.shadow_alpha == b.shadow_alpha && same(a.top, b.top) && same(a.bottom, b.bottom) &&
         same(a.border_rgb, b.border_rgb) && same(a.outer, b.outer);
}

// splitmix64's finaliser over each field in turn.
static uint64_t mix(uint64_t h, uint64_t v) {
  uint64_t z = h ^ (v + 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

size_t CardKeyHash::operator()(const CardKey& key) const {
  double alpha = key.shadow_alpha == 0 ? 0.0 : key.shadow_alpha;  // -0 equals 0, so hash alike
  uint64_t alpha_bits;
  std::memcpy(&alpha_bits, &alpha, sizeof alpha_bits);
  uint64_t h = 0;
  for (int v : {key.width, key.height, key.radius, key.border, key.shadow_dy, key.shadow_blur})
    h = mix(h, static_cast<uint32_t>(v));
  h = mix(h, alpha_bits);
  for (Srgb c : {key.top, key.bottom, key.border_rgb, key.outer})
    h = mix(h, static_cast<uint64_t>(static_cast<uint32_t>(c.r)) << 32 ^
                   static_cast<uint64_t>(static_cast<uint32_t>(c.g)) << 16 ^
                   static_cast<uint32_t>(c.b));
  return static_cast<size_t>(h);
}

std::unordered_map<CardKey, CachedCard, CardKeyHash> g_card_cache;
CardCacheCounts g_card_counts;

static const CachedCard& cached(const CardKey& key) {
  auto it = g_card_cache.find(key);
  if (it != g_card_cache.end()) {
    ++g_card_counts.hits;
    return it->second;
  }
  ++g_card_counts.misses;
  CachedCard card;
  card.pixels = render_card_rgba(key, card.width, card.height);
  card.margin = card_margin(key);
  if (g_card_cache.size() >= kMaxCards) g_card_cache.clear();
  return g_card_cache.emplace(key, std::move(card)).first->second;
}

// (source * a + destination * (255 - a)) / 255 per channel, truncated; red
// and blue side by side in 16-bit lanes. (x + 1 + (x >> 8)) >> 8 is x / 255
// for every x up to 255 * 255. Inline: it runs once per translucent pixel,
// and as a call it doubled the cost of the composite.
static inline uint32_t blend(uint32_t s, uint32_t d, uint32_t a) {
  const uint32_t na = 255 - a;
  uint32_t rb = (s & 0xFF00FF) * a + (d & 0xFF00FF) * na;
  uint32_t g = (s & 0x00FF00) * a + (d & 0x00FF00) * na;
  rb = (rb + 0x010001 + (rb >> 8 & 0xFF00FF)) >> 8 & 0xFF00FF;
  g = (g + 0x000100 + (g >> 8 & 0x00FF00)) >> 8 & 0x00FF00;
  return rb | g;
}

// The blend of card pixels over the pixels `under(column, row)` yields.
template <typename Under>
static void blend_over(const CachedCard& card, int src_x, int src_y, int w, int h, uint32_t* out,
                       Under under) {
  for (int row = 0; row < h; ++row) {
    const uint32_t* src =
        card.pixels.data() + static_cast<size_t>(src_y + row) * card.width + src_x;
    uint32_t* to = out + static_cast<size_t>(row) * w;
    for (int col = 0; col < w; ++col) {
      uint32_t s = src[col], a = s >> 24;
      if (a == 255) {
        to[col] = s & 0xFFFFFF;
        continue;
      }
      uint32_t d = under(col, row);
      to[col] = a == 0 ? d : blend(s, d, a);
    }
  }
}

void composite_card(const CachedCard& card, int src_x, int src_y, XImage* dest,
                    std::vector<uint32_t>& out) {
  const int w = dest->width, h = dest->height;
  out.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  if (dest->bits_per_pixel == 32 && dest->byte_order == LSBFirst) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(dest->data);
    const size_t stride = static_cast<size_t>(dest->bytes_per_line);
    blend_over(card, src_x, src_y, w, h, out.data(), [data, stride](int col, int row) {
      // All four bytes, so that the compiler reads them as one word; the
      // fourth is padding.
      const unsigned char* p =
          data + static_cast<size_t>(row) * stride + static_cast<size_t>(col) * 4;
      return (static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24) &
             0xFFFFFFu;
    });
  } else {
    blend_over(card, src_x, src_y, w, h, out.data(), [dest](int col, int row) {
      return static_cast<uint32_t>(XGetPixel(dest, col, row)) & 0xFFFFFFu;
    });
  }
}

// Wraps `pixels` (w x h, 32 bits each, least significant byte first) in an
// image of the default visual and puts it at (x, y). False when no image can
// describe the buffer.
static bool put_pixels(Display* display, Drawable drawable, GC gc, std::vector<uint32_t>& pixels,
                       int x, int y, int w, int h) {
  int screen = PVXDefaultScreen(display);
  XImage* image =
      XCreateImage(display, PVXDefaultVisual(display, screen), PVXDefaultDepth(display, screen),
                   ZPixmap, 0, reinterpret_cast<char*>(pixels.data()), w, h, 32, 0);
  if (!image) return false;
  bool fits = image->bits_per_pixel == 32;  // a packed 24-bit layout would scramble the buffer
  if (fits) {
    image->byte_order = LSBFirst;
    XPutImage(display, drawable, gc, image, 0, 0, x, y, w, h);
  }
  image->data = nullptr;  // the vector owns the pixels
  XDestroyImage(image);
  return fits;
}

namespace {

// A rectangle of card pixels: columns [x0, x1), rows [y0, y1).
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
};

Box intersect(Box a, Box b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

const uint32_t* row_of(const CachedCard& card, int row) {
  return card.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(card.width);
}

// Whether any pixel of the row between columns x0 and x1 has alpha.
bool row_inked(const CachedCard& card, int row, int x0, int x1) {
  const uint32_t* p = row_of(card, row);
  return std::any_of(p + x0, p + x1, [](uint32_t pixel) { return pixel >> 24 != 0; });
}

// The smallest box within `within` that holds every pixel with alpha. The
// blend leaves the destination as it is under the others, so they need
// neither a read nor a put: the shadow margin is mostly such pixels.
Box inked_box(const CachedCard& card, Box within) {
  Box ink = within;
  while (ink.y0 < ink.y1 && !row_inked(card, ink.y0, within.x0, within.x1)) ++ink.y0;
  while (ink.y1 > ink.y0 && !row_inked(card, ink.y1 - 1, within.x0, within.x1)) --ink.y1;
  if (ink.empty()) return ink;
  // Narrowed row by row: each row only scans what lies outside the columns
  // already known to be inked.
  ink.x0 = within.x1;
  ink.x1 = within.x0;
  for (int row = ink.y0; row < ink.y1; ++row) {
    const uint32_t* p = row_of(card, row);
    for (int col = within.x0; col < ink.x0; ++col)
      if (p[col] >> 24) {
        ink.x0 = col;
        break;
      }
    for (int col = within.x1 - 1; col >= ink.x1; --col)
      if (p[col] >> 24) {
        ink.x1 = col + 1;
        break;
      }
  }
  return ink;
}

// The card's opaque interior: the blend does not need what lies under it.
Box interior_box(const CardKey& key) {
  const CardInterior in = card_interior(key);
  return {in.x0, in.y0, in.x1, in.y1};
}

// What one put of a card reads back and what it fills: up to four disjoint
// boxes to read, blend and put, and the interior box to fill.
struct PutPlan {
  Box reads[4];
  int count = 0;
  Box fill;
};

// Every read-back is a round trip. On a local server (Xvfb here: 30 to
// 50 us a round trip, 4 to 6 ns a pixel read back) one costs about as much
// as reading this many pixels more.
constexpr long long kRoundTripPixels = 10000;

// Reads the four strips around the interior when leaving the interior out
// saves more than the extra round trips cost (the text view's card), else
// the inked box whole (buttons and the entry, whose interiors are small).
PutPlan plan_put(Box ink, Box interior) {
  PutPlan plan;
  const Box inner = intersect(interior, ink);
  if (!inner.empty()) {
    const Box strips[4] = {{ink.x0, ink.y0, ink.x1, inner.y0},
                           {ink.x0, inner.y1, ink.x1, ink.y1},
                           {ink.x0, inner.y0, inner.x0, inner.y1},
                           {inner.x1, inner.y0, ink.x1, inner.y1}};
    for (const Box& strip : strips)
      if (!strip.empty()) plan.reads[plan.count++] = strip;
    if (inner.area() > (plan.count - 1) * kRoundTripPixels) {
      plan.fill = inner;
      return plan;
    }
    plan.count = 0;
  }
  if (!ink.empty()) plan.reads[plan.count++] = ink;
  return plan;
}

// Reads the destination under every box of the plan before anything of the
// card is drawn, so that no read sees the card's own pixels. False, with no
// image kept, when any read fails: the card then goes to the opaque
// fallback, as when the one read of the whole area failed.
bool read_under(Display* display, Drawable drawable, const PutPlan& plan, int ox, int oy,
                XImage* (&under)[4]) {
  for (int i = 0; i < plan.count; ++i) {
    const Box& b = plan.reads[i];
    under[i] =
        XGetImage(display, drawable, ox + b.x0, oy + b.y0, static_cast<unsigned int>(b.x1 - b.x0),
                  static_cast<unsigned int>(b.y1 - b.y0), AllPlanes, ZPixmap);
    if (!under[i]) {
      for (int j = 0; j < i; ++j) XDestroyImage(under[j]);
      return false;
    }
  }
  return true;
}

// Fills the interior one run of equal rows at a time. The foreground is the
// very word the put of those pixels would write (0x00RRGGBB, which every
// put of this file assumes), so the pixels are the same on any visual, and
// no colour is allocated: an allocation would be a round trip per new
// shade. The fill is solid (the painters never change the fill style) and
// leaves the caller's foreground changed, as the painters may.
void fill_interior(Display* display, Drawable drawable, GC gc, const CachedCard& card, Box inner,
                   int ox, int oy) {
  for (int row = inner.y0; row < inner.y1;) {
    const uint32_t colour = row_of(card, row)[inner.x0] & 0xFFFFFFu;
    int end = row + 1;
    while (end < inner.y1 && (row_of(card, end)[inner.x0] & 0xFFFFFFu) == colour) ++end;
    XSetForeground(display, gc, colour);
    XFillRectangle(display, drawable, gc, ox + inner.x0, oy + row,
                   static_cast<unsigned int>(inner.x1 - inner.x0),
                   static_cast<unsigned int>(end - row));
    row = end;
  }
}

// Blends the card over every image read for the plan and puts the results
// back, freeing the images; then fills the interior. False, before anything
// is filled, when the images cannot be put (the same for every box).
bool put_card(Display* display, Drawable drawable, GC gc, const CachedCard& card,
              const PutPlan& plan, XImage* (&under)[4], int ox, int oy) {
  // Kept from frame to frame, so that a put allocates nothing of its own.
  static std::vector<uint32_t> blended;
  bool put = true;
  for (int i = 0; i < plan.count; ++i) {
    const Box& b = plan.reads[i];
    if (put) {
      composite_card(card, b.x0, b.y0, under[i], blended);
      put = put_pixels(display, drawable, gc, blended, ox + b.x0, oy + b.y0, b.x1 - b.x0,
                       b.y1 - b.y0);
    }
    XDestroyImage(under[i]);
  }
  if (put) fill_interior(display, drawable, gc, card, plan.fill, ox, oy);
  return put;
}

}  // namespace

CardSpec card_spec(int w, int h, int radius, Srgb top, Srgb bottom, Srgb border_rgb,
                   double strength, const Srgb* outer) {
  const DesignTokens& tokens = g_design;
  CardSpec spec;
  spec.width = w;
  spec.height = h;
  spec.radius = std::max(0, std::min(radius, std::min(w, h) >> 1));
  spec.border = tokens.card_border;
  spec.shadow_dy = tokens.shadow_dy;
  spec.shadow_blur = tokens.shadow_blur;
  spec.shadow_alpha = strength * tokens.shadow_alpha;
  spec.top = top;
  spec.bottom = bottom;
  spec.border_rgb = border_rgb;
  spec.outer = outer ? *outer : Srgb{tokens.bg[0], tokens.bg[1], tokens.bg[2]};
  return spec;
}

bool draw_card(Display* display, Drawable drawable, GC gc, int x, int y, int x2, int y2, int radius,
               Srgb top, Srgb bottom, Srgb border_rgb, double strength, const Srgb* outer) {
  const int w = x2 - x, h = y2 - y;
  if (w <= 2 || h <= 2) return false;
  const int screen = PVXDefaultScreen(display);
  const int depth = PVXDefaultDepth(display, screen);
  if (PVXDefaultVisual(display, screen)->c_class != TrueColor || depth < 24) return false;

  const CardKey key = card_spec(w, h, radius, top, bottom, border_rgb, strength, outer);
  const CachedCard& card = cached(key);

  Window root;
  int gx, gy;
  unsigned int dw, dh, dborder, ddepth;
  if (!XGetGeometry(display, drawable, &root, &gx, &gy, &dw, &dh, &dborder, &ddepth)) return false;
  // An image of the default depth cannot be put on a drawable of another.
  if (static_cast<int>(ddepth) != depth) return false;

  // The card's pixels that fall on the drawable, in the card's coordinates.
  const int ox = x - card.margin, oy = y - card.margin;
  const Box visible = intersect({0, 0, card.width, card.height},
                                {-ox, -oy, static_cast<int>(dw) - ox, static_cast<int>(dh) - oy});
  if (visible.empty()) return true;  // nothing of it is visible

  const PutPlan plan = plan_put(inked_box(card, visible), interior_box(key));
  XImage* under[4];
  if (read_under(display, drawable, plan, ox, oy, under))
    return put_card(display, drawable, gc, card, plan, under, ox, oy);
  int bw = 0, bh = 0;
  std::vector<uint32_t> opaque = render_card(key, bw, bh);
  return put_pixels(display, drawable, gc, opaque, ox, oy, bw, bh);
}

}  // namespace xf
