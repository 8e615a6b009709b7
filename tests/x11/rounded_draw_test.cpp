// The control painters on a private Xvfb: flat bodies and outlines with the
// rounded design off, cards with it on, and the outline that a card's ring
// replaces.
// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include "rounded.h"

#include <cstdlib>
#include <functional>
#include <vector>

#include "card.h"
#include "design.h"
#include "design_switch.h"
#include "themes.h"
#include "x_test.h"

namespace {

const unsigned long kGround = 0x202428;
const unsigned long kBody = 0x3B4252, kRing = 0xFF00FF, kInk = 0x00FF00;

using Pixels = std::vector<uint32_t>;

class RoundedDrawTest : public XTest {
 protected:
  void SetUp() override {
    set_design(pv_find_theme("nord"));
    xf::g_card_cache.clear();
  }

  void TearDown() override {
    unsetenv("PEVRA_ROUNDED");
    for (GC g : gcs_) XFreeGC(dpy(), g);
    gcs_.clear();
    XTest::TearDown();
  }

  // A style as the window's: 24-bit TrueColor pixels are the colours.
  SStyle style(int corner_radius, int border_width, bool polished) {
    SStyle s;
    s.bg_pixel = kBody;
    s.border_pixel = kRing;
    s.bg_rgb = srgb(kBody);
    s.border_rgb = srgb(kRing);
    s.corner_radius = corner_radius;
    s.border_width = border_width;
    s.polished = polished;
    return s;
  }

  // A fresh 200 x 160 canvas on the ground colour with its own GC, so what
  // the painters leave in a GC does not reach the next case.
  struct Canvas {
    Pixmap pixmap;
    GC gc;
  };
  Canvas canvas() {
    Pixmap p = pixmap(200, 160, kGround);
    GC g = XCreateGC(dpy(), p, 0, nullptr);
    XSetForeground(dpy(), g, kGround);
    gcs_.push_back(g);
    return {p, g};
  }

  using Paint = std::function<void(Display*, Drawable, GC)>;
  Pixels snapshot(const Paint& paint) {
    Canvas c = canvas();
    paint(dpy(), c.pixmap, c.gc);
    return pixels(c.pixmap, 0, 0, 200, 160);
  }

 private:
  std::vector<GC> gcs_;
};

struct Probe {
  int x, y;
  unsigned long pixel;
};

TEST_F(RoundedDrawTest, FlatPaintersWhenTheDesignIsOff) {
  setenv("PEVRA_ROUNDED", "off", 1);
  const SStyle round6 = style(6, 1, true);  // polished, but the design is off
  const SStyle square = style(0, 1, true);
  struct Case {
    const char* name;
    std::function<void(Display*, Drawable, GC)> paint;
    std::vector<Probe> probes;
  } cases[] = {
      {"body, radius 6",
       [&](Display* d, Drawable p, GC g) {
         EXPECT_FALSE(xf::fill_rounded_rect(d, p, g, round6, 20, 20, 120, 60));
       },
       {{70, 40, kBody},
        {20, 20, kGround},
        {119, 20, kGround},
        {119, 59, kGround},
        {20, 59, kGround},
        {26, 20, kBody},
        {20, 26, kBody},
        {119, 40, kBody},
        {120, 40, kGround},
        {70, 60, kGround},
        // Inside each quarter circle but outside both rectangles.
        {22, 22, kBody},
        {118, 22, kBody},
        {118, 58, kBody},
        {22, 58, kBody}}},
      {"body too low for its radius: a plain rectangle",
       [&](Display* d, Drawable p, GC g) {
         EXPECT_FALSE(xf::fill_rounded_rect(d, p, g, round6, 20, 20, 120, 32));
       },
       {{20, 20, kBody}, {119, 31, kBody}, {120, 31, kGround}, {119, 32, kGround}}},
      {"square body",
       [&](Display* d, Drawable p, GC g) {
         EXPECT_FALSE(xf::fill_rounded_rect(d, p, g, square, 20, 20, 120, 60));
       },
       {{20, 20, kBody}, {119, 59, kBody}}},
      {"inverted rectangle covers nothing",
       [&](Display* d, Drawable p, GC g) {
         EXPECT_FALSE(xf::fill_rounded_rect(d, p, g, square, 120, 60, 20, 20));
       },
       {{199, 159, kGround}, {130, 70, kGround}, {70, 40, kGround}}},
      {"outline, radius 6",
       [&](Display* d, Drawable p, GC g) {
         xf::draw_rounded_outline(d, p, g, round6, 20, 20, 120, 60);
       },
       {{70, 20, kRing},
        {70, 60, kRing},
        {20, 40, kRing},
        {120, 40, kRing},
        {70, 40, kGround},
        {20, 20, kGround}}},
      {"square outline",
       [&](Display* d, Drawable p, GC g) {
         xf::draw_rounded_outline(d, p, g, square, 20, 20, 120, 60);
       },
       {{20, 20, kRing}, {120, 60, kRing}, {70, 40, kGround}}},
      {"button: body and outline",
       [&](Display* d, Drawable p, GC g) {
         xf::draw_polished_control(d, p, g, round6, 20, 20, 120, 60);
       },
       {{70, 40, kBody}, {70, 20, kRing}, {120, 40, kRing}, {20, 20, kGround}}},
      {"shell in the caller's colour, though a card is asked for",
       [&](Display* d, Drawable p, GC g) {
         XSetForeground(d, g, kInk);
         EXPECT_FALSE(
             xf::draw_shell(d, p, g, round6, Srgb{255, 255, 255}, true, 0.0, 20, 20, 35, 35, true));
       },
       {{20, 20, kInk}, {34, 34, kInk}, {35, 35, kGround}}},
  };
  for (const Case& c : cases) {
    Canvas cv = canvas();
    c.paint(dpy(), cv.pixmap, cv.gc);
    for (const Probe& p : c.probes)
      EXPECT_EQ(pixel_at(cv.pixmap, p.x, p.y), p.pixel) << c.name << " at " << p.x << "," << p.y;
  }
}

TEST_F(RoundedDrawTest, CardPaintersWhenTheDesignIsOn) {
  // Each painter puts exactly the card its rule asks for: the radius, the
  // shades of the style's background, the ring colour and the shadow strength.
  const SStyle polished = style(6, 2, true);
  const SStyle plain = style(6, 1, false);
  // The shades of kBody (59, 66, 82): 7 % lighter at the top, 5 % darker at
  // the bottom; of white: 255 and 242, and 199 for a plain shell's border.
  const Srgb top{73, 79, 94}, bottom{56, 63, 78};
  const Srgb white{255, 255, 255}, white_bottom{242, 242, 242}, white_border{199, 199, 199};
  auto card = [&](int x, int y, int x2, int y2, int r, Srgb t, Srgb b, Srgb ring, double k) {
    return snapshot([=](Display* d, Drawable p, GC g) {
      ASSERT_TRUE(xf::draw_card(d, p, g, x, y, x2, y2, r, t, b, ring, k, nullptr));
    });
  };
  struct Case {
    const char* name;
    Paint paint;
    Pixels want;
  } cases[] = {
      {"body: radius from its size, half shadow",
       [&](Display* d, Drawable p, GC g) {
         xf::fill_rounded_rect(d, p, g, polished, 20, 20, 180, 130);
       },
       card(20, 20, 180, 130, 18, top, bottom, polished.border_rgb, 0.5)},
      {"button: small radius whatever its size, full shadow, no outline at width 2",
       [&](Display* d, Drawable p, GC g) {
         xf::draw_polished_control(d, p, g, polished, 20, 20, 180, 130);
       },
       card(20, 20, 180, 130, 8, top, bottom, polished.border_rgb, 1.0)},
      {"white shell of a polished style takes its background",
       [&](Display* d, Drawable p, GC g) {
         xf::draw_shell(d, p, g, polished, white, true, 0.0, 20, 20, 35, 35, true);
       },
       card(20, 20, 35, 35, 7, top, bottom, polished.border_rgb, 0.0)},
      {"white shell keeps its colour without adopt_style_bg",
       [&](Display* d, Drawable p, GC g) {
         xf::draw_shell(d, p, g, polished, white, true, 0.0, 20, 20, 35, 35, false);
       },
       card(20, 20, 35, 35, 7, white, white_bottom, polished.border_rgb, 0.0)},
      {"shell of a plain style: border a darker shade of its colour",
       [&](Display* d, Drawable p, GC g) {
         xf::draw_shell(d, p, g, plain, white, true, 0.3, 20, 20, 35, 35, true);
       },
       card(20, 20, 35, 35, 7, white, white_bottom, white_border, 0.3)},
  };
  for (const Case& c : cases) EXPECT_TRUE(snapshot(c.paint) == c.want) << c.name;

  // What such a card looks like: a body lighter at the top than at the
  // bottom, over a shadow that the button casts darker than the body.
  Canvas body = canvas(), button = canvas();
  EXPECT_TRUE(xf::fill_rounded_rect(dpy(), body.pixmap, body.gc, polished, 20, 20, 180, 54));
  xf::draw_polished_control(dpy(), button.pixmap, button.gc, polished, 20, 20, 180, 54);
  unsigned long high = pixel_at(body.pixmap, 100, 22), low = pixel_at(body.pixmap, 100, 51);
  EXPECT_GT(high & 0xFF, low & 0xFF);
  EXPECT_GT(high >> 16, low >> 16);
  EXPECT_LT(pixel_at(body.pixmap, 100, 58) & 0xFF, kGround & 0xFF);
  EXPECT_LT(pixel_at(button.pixmap, 100, 58) & 0xFF, pixel_at(body.pixmap, 100, 58) & 0xFF);

  Canvas shell = canvas();
  EXPECT_TRUE(xf::draw_shell(dpy(), shell.pixmap, shell.gc, polished, white, true, 0.0, 20, 20, 35,
                             35, true));
  EXPECT_EQ(pixel_at(shell.pixmap, 27, 36), kGround);  // strength 0: no shadow
}

TEST_F(RoundedDrawTest, CardlessBodiesFallBackToFlat) {
  const SStyle polished = style(6, 1, true);
  Canvas c = canvas();
  // A body 2 pixels high is too small for a card.
  xf::draw_polished_control(dpy(), c.pixmap, c.gc, polished, 20, 20, 120, 22);
  EXPECT_EQ(pixel_at(c.pixmap, 70, 21), kBody);
  EXPECT_EQ(pixel_at(c.pixmap, 70, 22), kRing);  // the outline's bottom edge
  // A shell given card = false never becomes one.
  XSetForeground(dpy(), c.gc, kInk);
  EXPECT_FALSE(xf::draw_shell(dpy(), c.pixmap, c.gc, polished, Srgb{255, 255, 255}, false, 0.0, 20,
                              60, 35, 75, true));
  EXPECT_EQ(pixel_at(c.pixmap, 20, 60), kInk);
}

TEST_F(RoundedDrawTest, CardRingStandsForAThinOutline) {
  struct Case {
    const char* name;
    int border_width;
    bool rounded;  // the body becomes a card
    bool outlined;
  } cases[] = {
      {"width 0 over a card", 0, true, false},
      {"width 1 over a card", 1, true, false},
      {"width 2 over a card", 2, true, true},
      {"width 1 over a flat body", 1, false, true},
  };
  for (const Case& c : cases) {
    if (!c.rounded) setenv("PEVRA_ROUNDED", "off", 1);
    Canvas cv = canvas();
    SStyle s = style(6, c.border_width, true);
    const bool card = xf::fill_rounded_rect(dpy(), cv.pixmap, cv.gc, s, 20, 20, 180, 54);
    EXPECT_EQ(card, c.rounded) << c.name;
    xf::draw_rounded_outline(dpy(), cv.pixmap, cv.gc, s, 20, 20, 180, 54, card);
    unsetenv("PEVRA_ROUNDED");
    EXPECT_EQ(pixel_at(cv.pixmap, 100, 20) == kRing, c.outlined) << c.name;
  }
}

}  // namespace
