// Cards put on real drawables of a private Xvfb: the blend over what the
// drawable shows, clipping at its edges, the cache, and the displays and
// drawables that get no card.
// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include "card.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "design.h"
#include "design_switch.h"
#include "rounded.h"
#include "x_test.h"

namespace {

const unsigned long kGround = 0x336699;
const Srgb kTop{90, 140, 200}, kBottom{20, 40, 80}, kRing{240, 240, 250};

using Pixels = std::vector<uint32_t>;

class CardDrawTest : public XTest {
 protected:
  void SetUp() override {
    set_design(nullptr);
    xf::g_card_cache.clear();
    xf::g_card_counts = {};
  }

  GC gc() { return PVXDefaultGC(dpy(), screen()); }

  bool card(Drawable d, int x, int y, int x2, int y2, double strength = 1.0, Srgb top = kTop) {
    return xf::draw_card(dpy(), d, gc(), x, y, x2, y2, 8, top, kBottom, kRing, strength, nullptr);
  }
};

// The card draw_card renders for body w x h with radius 8 and the built-in
// design tokens.
xf::CardSpec button_spec(int w, int h, double strength) {
  xf::CardSpec s;
  s.width = w;
  s.height = h;
  s.radius = 8;
  s.border = 1;
  s.shadow_dy = 6;
  s.shadow_blur = 16;
  s.shadow_alpha = strength * 0.45;
  s.top = kTop;
  s.bottom = kBottom;
  s.border_rgb = kRing;
  s.outer = {13, 17, 23};
  return s;
}

uint32_t over(uint32_t src, uint32_t dst) {
  uint32_t a = src >> 24, out = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    out |= (((src >> shift) & 255) * a + ((dst >> shift) & 255) * (255 - a)) / 255 << shift;
  return out;
}

TEST_F(CardDrawTest, BlendsTheCardOverWhatTheWindowShows) {
  Window w = map_window(220, 140, kGround);
  ASSERT_TRUE(card(w, 40, 30, 160, 90));
  XSync(dpy(), False);

  int bw = 0, bh = 0;
  Pixels rendered = xf::render_card_rgba(button_spec(120, 60, 1.0), bw, bh);
  const int m = 24;
  Pixels shown = pixels(w, 0, 0, 220, 140);
  int differing = 0;
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 220; ++x) {
      int j = x - 40 + m, k = y - 30 + m;
      uint32_t want = j >= 0 && j < bw && k >= 0 && k < bh
                          ? over(rendered[static_cast<size_t>(k * bw + j)], kGround)
                          : kGround;
      uint32_t got = shown[static_cast<size_t>(y * 220 + x)];
      if (got != want && ++differing <= 5)
        ADD_FAILURE() << x << "," << y << std::hex << ": " << got << " want " << want;
    }
  EXPECT_EQ(differing, 0);
  // What that means: inside the ring the body's rows run from the light end
  // of the gradient to the dark end, and the ground below is in shadow.
  EXPECT_EQ(pixel_at(w, 100, 31), 0x598AC6u);  // row 1 of 60
  EXPECT_EQ(pixel_at(w, 100, 88), 0x152A52u);  // row 58
  EXPECT_LT(pixel_at(w, 100, 92) & 0xFF, kGround & 0xFF);
  EXPECT_EQ(pixel_at(w, 5, 5), kGround);
}

TEST_F(CardDrawTest, ClippedCardShowsTheSamePixelsAsAnUnclippedOne) {
  // The card drawn on a 100 x 60 window must match the same area of a card
  // drawn well inside a large pixmap, shifted by P.
  const int P = 200;
  struct Case {
    const char* name;
    int x, y, x2, y2;
  } cases[] = {
      {"negative corner", -30, -20, 40, 14},
      {"right and bottom edges", 70, 40, 150, 74},
      {"hangs over every edge", -10, -10, 110, 70},
      {"margin only", -60, 10, -5, 40},  // the body is outside; its shadow reaches in
  };
  for (const Case& c : cases) {
    Window small = map_window(100, 60, kGround);
    Pixmap large = pixmap(100 + 2 * P, 60 + 2 * P, kGround);
    ASSERT_TRUE(card(small, c.x, c.y, c.x2, c.y2)) << c.name;
    ASSERT_TRUE(card(large, c.x + P, c.y + P, c.x2 + P, c.y2 + P)) << c.name;
    Pixels clipped = pixels(small, 0, 0, 100, 60);
    EXPECT_EQ(clipped, pixels(large, P, P, 100, 60)) << c.name;
    EXPECT_NE(clipped, Pixels(100 * 60, kGround)) << c.name;  // something is visible
  }
}

// What one read-back, blend and put of the whole visible area makes of
// `shown` (w x h pixels) when the card of body (x, y)-(x2, y2) goes over it.
void blend_whole_area(Pixels& shown, int w, int h, int x, int y, int x2, int y2, double strength) {
  const xf::CardSpec spec = button_spec(x2 - x, y2 - y, strength);
  int bw = 0, bh = 0;
  const Pixels card = xf::render_card_rgba(spec, bw, bh);
  const int m = xf::card_margin(spec);
  for (int k = 0; k < bh; ++k)
    for (int j = 0; j < bw; ++j) {
      const int px = x - m + j, py = y - m + k;
      if (px < 0 || py < 0 || px >= w || py >= h) continue;
      uint32_t& d = shown[static_cast<size_t>(py * w + px)];
      d = over(card[static_cast<size_t>(k * bw + j)], d);
    }
}

TEST_F(CardDrawTest, OverlappingCardsOnAPatternMatchAWholeAreaBlend) {
  // Large cards fill their interiors and read back only the frame around
  // them, in strips; small ones read back what their pixels with alpha
  // cover. Over a ground that differs in every pixel, with each card in the
  // shadow of the ones before and some hanging over the edges, every pixel
  // must come out as one blend of the whole area would make it.
  const int W = 500, H = 300;
  Window win = map_window(W, H, kGround);
  Pixels model(static_cast<size_t>(W * H));
  XImage* ground = XCreateImage(dpy(), PVXDefaultVisual(dpy(), screen()), 24, ZPixmap, 0,
                                static_cast<char*>(std::malloc(W * H * 4)), W, H, 32, 0);
  ASSERT_NE(ground, nullptr);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint32_t p = ((x * 37) & 255) << 16 | ((y * 23) & 255) << 8 | ((x + y) * 11 & 255);
      XPutPixel(ground, x, y, p);
      model[static_cast<size_t>(y * W + x)] = p;
    }
  XPutImage(dpy(), win, gc(), ground, 0, 0, 0, 0, W, H);
  XDestroyImage(ground);

  struct Case {
    const char* name;
    int x, y, x2, y2;
    double strength;
  } cases[] = {
      {"large", 40, 30, 400, 230, 0.5},
      {"large over the first and its shadow, shadow over the bottom edge", 150, 150, 480, 280, 0.5},
      {"button over both", 60, 200, 220, 234, 1.0},
      {"large, interior rows partly above and left of the window", -120, -90, 260, 140, 0.5},
      {"large, interior partly right of the window", 330, 60, 700, 260, 0.5},
      {"the window inside the interior, nothing to read", -200, -200, 700, 500, 0.5},
  };
  for (const Case& c : cases) {
    const unsigned long first_request = XNextRequest(dpy());
    ASSERT_TRUE(card(win, c.x, c.y, c.x2, c.y2, c.strength)) << c.name;
    if (&c == &cases[0]) {
      // Keeps the test on the path that fills the interior, one request per
      // run of equal rows, where one read-back and put of the whole area
      // would send 4.
      EXPECT_GT(XNextRequest(dpy()) - first_request, 20u) << "the interior was not filled";
    }
    blend_whole_area(model, W, H, c.x, c.y, c.x2, c.y2, c.strength);
    const Pixels shown = pixels(win, 0, 0, W, H);
    ASSERT_EQ(shown.size(), model.size()) << c.name;
    int differing = 0;
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i] != model[i] && ++differing <= 5)
        ADD_FAILURE() << c.name << ": " << i % W << "," << i / W << std::hex << ": " << shown[i]
                      << " want " << model[i];
    EXPECT_EQ(differing, 0) << c.name;
  }
}

TEST_F(CardDrawTest, ReadBackFailingPartWayPutsTheOpaqueCard) {
  // A window reaching below the screen: the strip above the card's interior
  // reads back, the strip below it lies off screen and does not. The card
  // then goes out opaque, as when one read of the whole area failed, and
  // the image already read is freed.
  pv_x11_soft_read_errors();
  const int W = 460, H = 300, on_screen = 150;
  Window win =
      XCreateSimpleWindow(dpy(), PVXRootWindow(dpy(), screen()), 0,
                          PVXDisplayHeight(dpy(), screen()) - on_screen, W, H, 0, 0, kGround);
  struct Destroy {
    Display* display;
    Window window;
    ~Destroy() { XDestroyWindow(display, window); }
  } destroy{dpy(), win};
  XSelectInput(dpy(), win, ExposureMask);
  XMapWindow(dpy(), win);
  XEvent ev;
  XWindowEvent(dpy(), win, ExposureMask, &ev);
  EXPECT_EQ(XGetImage(dpy(), win, 0, 200, 10, 10, AllPlanes, ZPixmap), nullptr);

  ASSERT_TRUE(card(win, 20, 20, 420, 250, 0.5));
  const xf::CardSpec spec = button_spec(400, 230, 0.5);
  int bw = 0, bh = 0;
  const Pixels opaque = xf::render_card(spec, bw, bh);
  const int m = xf::card_margin(spec);
  const Pixels shown = pixels(win, 0, 0, W, on_screen);
  ASSERT_EQ(shown.size(), static_cast<size_t>(W * on_screen));
  int differing = 0;
  for (int y = 0; y < on_screen; ++y)
    for (int x = 0; x < W; ++x) {
      const int j = x - 20 + m, k = y - 20 + m;
      const uint32_t want = j >= 0 && j < bw && k >= 0 && k < bh
                                ? opaque[static_cast<size_t>(k * bw + j)]
                                : static_cast<uint32_t>(kGround);
      const uint32_t got = shown[static_cast<size_t>(y * W + x)];
      if (got != want && ++differing <= 5)
        ADD_FAILURE() << x << "," << y << std::hex << ": " << got << " want " << want;
    }
  EXPECT_EQ(differing, 0);
}

TEST_F(CardDrawTest, CardWhollyOutsideCountsAsDrawn) {
  Pixmap p = pixmap(100, 60, kGround);
  for (int x : {-500, 300}) {
    EXPECT_TRUE(card(p, x, 10, x + 80, 40)) << x;
    EXPECT_EQ(pixels(p, 0, 0, 100, 60), Pixels(100 * 60, kGround)) << x;
  }
}

TEST_F(CardDrawTest, SmallestBodyIsThreePixelsEachWay) {
  struct Case {
    int w, h;
    bool drawn;
  } cases[] = {{3, 3, true}, {2, 10, false}, {10, 2, false}, {0, 0, false}, {-5, 10, false}};
  for (const Case& c : cases) {
    Pixmap p = pixmap(40, 40, kGround);
    EXPECT_EQ(card(p, 20, 20, 20 + c.w, 20 + c.h, 0.0), c.drawn) << c.w << "x" << c.h;
    bool changed = pixels(p, 0, 0, 40, 40) != Pixels(40 * 40, kGround);
    EXPECT_EQ(changed, c.drawn) << c.w << "x" << c.h;
  }
  // Strength 0: no shadow, so the 3 x 3 card touches only its body and the
  // anti-aliased pixel ring around it.
  Pixmap p = pixmap(40, 40, kGround);
  ASSERT_TRUE(card(p, 20, 20, 23, 23, 0.0));
  EXPECT_EQ(pixel_at(p, 21, 21), 0x375A8Cu);  // the middle of the gradient
  EXPECT_EQ(pixel_at(p, 19, 21), kGround);
  EXPECT_EQ(pixel_at(p, 21, 23), kGround);
}

TEST_F(CardDrawTest, CacheHoldsEveryLookAndStartsOverPastItsLimit) {
  Pixmap p = pixmap(20, 20, kGround);
  auto nth = [&](int i) {  // distinct looks of a 3 x 3 card drawn out of sight
    return card(p, -50, -50, -47, -47, 0.0, Srgb{i & 255, i >> 8, 7});
  };
  for (int i = 0; i < 1024; ++i) ASSERT_TRUE(nth(i));
  EXPECT_EQ(xf::g_card_cache.size(), 1024u);
  EXPECT_EQ(xf::g_card_counts.misses, 1024);
  nth(0);  // still there
  EXPECT_EQ(xf::g_card_counts.hits, 1);
  nth(1024);  // the 1025th distinct card: the cache starts over with it
  EXPECT_EQ(xf::g_card_cache.size(), 1u);
  nth(0);
  EXPECT_EQ(xf::g_card_counts.misses, 1026);
  EXPECT_EQ(xf::g_card_cache.size(), 2u);
}

TEST_F(CardDrawTest, EveryInputOfTheLookIsPartOfTheKey) {
  Pixmap p = pixmap(300, 200, kGround);
  Window w = map_window(300, 200, kGround);
  ASSERT_TRUE(card(p, 20, 20, 180, 54, 0.5));
  ASSERT_TRUE(card(w, 100, 120, 260, 154, 0.5));  // same look elsewhere: the same card
  EXPECT_EQ(xf::g_card_counts.misses, 1);
  EXPECT_EQ(xf::g_card_counts.hits, 1);

  ASSERT_TRUE(card(p, 20, 20, 180, 54, 1.0));  // only the shadow strength differs
  EXPECT_EQ(xf::g_card_counts.misses, 2);
  g_design.shadow_alpha = 0.18;  // a light theme's shadow
  ASSERT_TRUE(card(p, 20, 20, 180, 54, 1.0));
  EXPECT_EQ(xf::g_card_counts.misses, 3);
  g_design.bg[0] = 200;  // another ground for the opaque fallback
  ASSERT_TRUE(card(p, 20, 20, 180, 54, 1.0));
  EXPECT_EQ(xf::g_card_counts.misses, 4);
  ASSERT_TRUE(card(p, 20, 20, 180, 55, 1.0));  // one pixel taller
  EXPECT_EQ(xf::g_card_counts.misses, 5);
  EXPECT_EQ(xf::g_card_cache.size(), 5u);
  EXPECT_EQ(xf::g_card_counts.hits, 1);
}

TEST_F(CardDrawTest, DrawableOfAnotherDepthGetsNoCard) {
  // Putting a 24-bit image on it would be a protocol error that ends the
  // program; the painters draw such drawables flat instead.
  for (int depth : {1, 8}) {
    Pixmap p = pixmap(40, 40, 0, depth);
    EXPECT_FALSE(card(p, 5, 5, 35, 35)) << depth;
  }
  XSync(dpy(), False);
  Pixmap p = pixmap(40, 40, kGround);
  EXPECT_TRUE(card(p, 5, 5, 35, 35));  // the connection is fine
}

TEST_F(CardDrawTest, BlendReadsImagesOfEitherByteOrder) {
  // Destination images that are not 32-bit least significant byte first are
  // read pixel by pixel; the blend must come out the same.
  xf::CachedCard c;
  c.width = 4;
  c.height = 1;
  c.pixels = {0xFF102030, 0x00FFFFFF, 0x80FF0000, 0x40000000};
  Pixels want{0x102030, 0x345678, over(0x80FF0000, 0x345678), over(0x40000000, 0x345678)};
  for (int order : {LSBFirst, MSBFirst}) {
    const int w = 4;
    char* data = static_cast<char*>(std::calloc(w * 4, 1));
    XImage* image =
        XCreateImage(dpy(), PVXDefaultVisual(dpy(), screen()), 24, ZPixmap, 0, data, w, 1, 32, 0);
    ASSERT_NE(image, nullptr);
    image->byte_order = order;
    for (int x = 0; x < w; ++x) XPutPixel(image, x, 0, 0x345678);
    Pixels out;
    xf::composite_card(c, 0, 0, image, out);
    EXPECT_EQ(out, want) << order;
    XDestroyImage(image);
  }
}

TEST_F(CardDrawTest, ShallowOrIndexedDisplaysGetFlatBodies) {
  struct Case {
    const char* screen;
    int depth;
  } cases[] = {{"640x480x8", 8}, {"640x480x16", 16}};
  for (const Case& c : cases) {
    XvfbServer server(c.screen);
    std::string error;
    Display* d = server.open(error);
    ASSERT_NE(d, nullptr) << error;
    int s = PVXDefaultScreen(d);
    ASSERT_EQ(PVXDefaultDepth(d, s), c.depth) << c.screen;
    if (c.depth == 8) {
      EXPECT_NE(PVXDefaultVisual(d, s)->c_class, TrueColor);
    }

    Pixmap p = XCreatePixmap(d, PVXRootWindow(d, s), 60, 40, c.depth);
    GC g = XCreateGC(d, p, 0, nullptr);
    XSetForeground(d, g, PVXBlackPixel(d, s));
    XFillRectangle(d, p, g, 0, 0, 60, 40);
    EXPECT_FALSE(xf::draw_card(d, p, g, 10, 10, 50, 30, 8, kTop, kBottom, kRing, 1.0, nullptr))
        << c.screen;

    // With the design on and a polished style, the body falls back to flat.
    g_design.enabled = true;
    SStyle style;
    style.polished = true;
    style.bg_rgb = {200, 60, 30};
    XColor colour{};
    colour.red = 200 << 8;
    colour.green = 60 << 8;
    colour.blue = 30 << 8;
    colour.flags = DoRed | DoGreen | DoBlue;
    ASSERT_TRUE(XAllocColor(d, PVXDefaultColormap(d, s), &colour));
    style.bg_pixel = colour.pixel;
    EXPECT_FALSE(xf::fill_rounded_rect(d, p, g, style, 10, 10, 50, 30));
    XImage* image = XGetImage(d, p, 30, 20, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(XGetPixel(image, 0, 0), style.bg_pixel) << c.screen;
    XDestroyImage(image);
    XFreeGC(d, g);
    XFreePixmap(d, p);
    XCloseDisplay(d);
  }
}

}  // namespace
