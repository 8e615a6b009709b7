// The card cache and the put of a card on a drawable: the card is rendered
// once per look, and each frame costs only the read-back of the area under
// it, the blend and the put.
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

std::unordered_map<CardKey, CachedCard, CardKeyHash>& card_cache() {
  static std::unordered_map<CardKey, CachedCard, CardKeyHash> cards;
  return cards;
}

// Diagnostics for callers; nothing here reads them.
static int g_card_counters[2];
int& cache_hits() { return g_card_counters[0]; }
int& cache_misses() { return g_card_counters[1]; }

static const CachedCard& cached(const CardKey& key) {
  auto& cards = card_cache();
  auto it = cards.find(key);
  if (it != cards.end()) {
    ++cache_hits();
    return it->second;
  }
  ++cache_misses();
  CachedCard card;
  card.pixels = render_card_rgba(key, card.width, card.height);
  card.margin = card_margin(key);
  // At most 1024 looks: the 1025th distinct card starts the cache over.
  if (cards.size() >= 1024) cards.clear();
  return cards.emplace(key, std::move(card)).first->second;
}

// (source * a + destination * (255 - a)) / 255 per channel, truncated; red
// and blue side by side in 16-bit lanes. (x + 1 + (x >> 8)) >> 8 is x / 255
// for every x up to 255 * 255.
static uint32_t blend(uint32_t s, uint32_t d, uint32_t a) {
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

bool draw_card(Display* display, Drawable drawable, GC gc, int x, int y, int x2, int y2, int radius,
               Srgb top, Srgb bottom, Srgb border_rgb, double strength, const Srgb* outer) {
  const int w = x2 - x, h = y2 - y;
  if (w <= 2 || h <= 2) return false;
  const int screen = PVXDefaultScreen(display);
  const int depth = PVXDefaultDepth(display, screen);
  if (PVXDefaultVisual(display, screen)->c_class != TrueColor || depth < 24) return false;

  const DesignTokens& tokens = design_ref();
  CardKey key;
  key.width = w;
  key.height = h;
  key.radius = std::max(0, std::min(radius, std::min(w, h) >> 1));
  key.border = tokens.card_border;
  key.shadow_dy = tokens.shadow_dy;
  key.shadow_blur = tokens.shadow_blur;
  key.shadow_alpha = strength * tokens.shadow_alpha;
  key.top = top;
  key.bottom = bottom;
  key.border_rgb = border_rgb;
  key.outer = outer ? *outer : Srgb{tokens.bg[0], tokens.bg[1], tokens.bg[2]};
  const CachedCard& card = cached(key);

  Window root;
  int gx, gy;
  unsigned int dw, dh, dborder, ddepth;
  if (!XGetGeometry(display, drawable, &root, &gx, &gy, &dw, &dh, &dborder, &ddepth)) return false;
  // An image of the default depth cannot be put on a drawable of another.
  if (static_cast<int>(ddepth) != depth) return false;

  const int ox = x - card.margin, oy = y - card.margin;
  const int x0 = std::max(ox, 0), y0 = std::max(oy, 0);
  const int x1 = std::min(static_cast<int>(dw), ox + card.width);
  const int y1 = std::min(static_cast<int>(dh), oy + card.height);
  if (x0 >= x1 || y0 >= y1) return true;  // nothing of it is visible

  if (XImage* under = XGetImage(display, drawable, x0, y0, static_cast<unsigned int>(x1 - x0),
                                static_cast<unsigned int>(y1 - y0), AllPlanes, ZPixmap)) {
    // Kept from frame to frame, so that a put allocates nothing of its own.
    static std::vector<uint32_t> blended;
    composite_card(card, x0 - ox, y0 - oy, under, blended);
    XDestroyImage(under);
    return put_pixels(display, drawable, gc, blended, x0, y0, x1 - x0, y1 - y0);
  }
  int bw = 0, bh = 0;
  std::vector<uint32_t> opaque = render_card(key, bw, bh);
  return put_pixels(display, drawable, gc, opaque, ox, oy, bw, bh);
}

}  // namespace xf
