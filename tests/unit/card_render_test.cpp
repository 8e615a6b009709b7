// The card renderers without a display: hand-worked pixels of the edge,
// gradient, border and shadow, and every pixel of a range of cards against
// a plain evaluation of the card's geometry.
// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include "card.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Rendered {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0, margin = 0;

  // The buffer pixel at body coordinates (x, y).
  uint32_t at(int x, int y) const {
    return pixels[static_cast<size_t>((y + margin) * width + x + margin)];
  }
};

Rendered rgba(const xf::CardSpec& spec) {
  Rendered r;
  r.pixels = xf::render_card_rgba(spec, r.width, r.height);
  r.margin = xf::card_margin(spec);
  return r;
}

Rendered opaque(const xf::CardSpec& spec) {
  Rendered r;
  r.pixels = xf::render_card(spec, r.width, r.height);
  r.margin = xf::card_margin(spec);
  return r;
}

xf::CardSpec spec(int w, int h, int radius, int border, int dy, int blur, double alpha) {
  xf::CardSpec s;
  s.width = w;
  s.height = h;
  s.radius = radius;
  s.border = border;
  s.shadow_dy = dy;
  s.shadow_blur = blur;
  s.shadow_alpha = alpha;
  s.top = {200, 100, 50};
  s.bottom = {200, 100, 50};
  s.border_rgb = {250, 240, 230};
  s.outer = {13, 17, 23};
  return s;
}

uint32_t argb(int a, int r, int g, int b) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 |
         static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// --- A plain evaluation of the card, pixel by pixel, without the interior
// shortcut and with the distance worked out geometrically: outside the
// rectangle inset by the radius it is the distance to that rectangle less
// the radius; inside it, minus the distance to the nearest side.

double body_distance(double px, double py, double w, double h, double r) {
  double cx = std::clamp(px, r, w - r), cy = std::clamp(py, r, h - r);
  if (cx == px && cy == py) return -std::min({px, w - px, py, h - py});
  double dx = px - cx, dy = py - cy;
  return std::sqrt(dx * dx + dy * dy) - r;
}

int round_half_away(double v) {
  return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

struct Expected {
  uint32_t rgba, opaque;
};

Expected evaluate(const xf::CardSpec& s, int x, int y) {
  double w = s.width, h = s.height, r = s.radius;
  double t = s.height < 2 ? 0 : clamp01(y / (h - 1));
  int col[3], top[3] = {s.top.r, s.top.g, s.top.b}, bot[3] = {s.bottom.r, s.bottom.g, s.bottom.b};
  int ring[3] = {s.border_rgb.r, s.border_rgb.g, s.border_rgb.b};
  int outer[3] = {s.outer.r, s.outer.g, s.outer.b};
  for (int i = 0; i < 3; ++i) col[i] = round_half_away(top[i] + (bot[i] - top[i]) * t);

  double shadow = 0;
  if (s.shadow_alpha > 0) {
    double ds = body_distance(x + 0.5, y - s.shadow_dy + 0.5, w, h, r);
    double k = 0.5 - ds / std::max(s.shadow_blur, 1);
    shadow = s.shadow_alpha * (k <= 0 ? 0 : k >= 1 ? 1 : k * k * (3 - 2 * k));
  }
  double d = body_distance(x + 0.5, y + 0.5, w, h, r);
  double c = clamp01(0.5 - d);
  int ground[3];
  for (int i = 0; i < 3; ++i) ground[i] = round_half_away(outer[i] - outer[i] * shadow);
  if (c == 0) {
    uint32_t a = shadow > 0 ? argb(round_half_away(255 * shadow), 0, 0, 0) : 0;
    return {a, argb(0, ground[0], ground[1], ground[2])};
  }
  if (s.border > 0 && d > -s.border) {
    double f = clamp01((d + s.border) / s.border);
    for (int i = 0; i < 3; ++i) col[i] = round_half_away(col[i] + (ring[i] - col[i]) * f);
  }
  double a = shadow * (1 - c) + c;
  int straight[3], over[3];
  for (int i = 0; i < 3; ++i) {
    straight[i] = round_half_away(col[i] * c / a);
    over[i] = round_half_away(ground[i] + (col[i] - ground[i]) * c);
  }
  return {argb(round_half_away(255 * a), straight[0], straight[1], straight[2]),
          argb(0, over[0], over[1], over[2])};
}

// --- Hand-worked pixels.

TEST(CardRender, EdgeCoverageFollowsTheRoundedOutline) {
  // 40 x 20, radius 8, no border, no shadow: the colour stays put and the
  // alpha carries the coverage 0.5 - d.
  Rendered r = rgba(spec(40, 20, 8, 0, 6, 16, 0.0));
  struct Probe {
    int x, y, alpha;
  } probes[] = {
      {0, 10, 255},  // on the left edge, d = -0.5
      {-1, 10, 0},  // just outside it, d = +0.5
      {39, 10, 255},  // right edge
      {40, 10, 0},  // and past it
      {0, 0, 0},  // the cut corner, d = 7.5 * sqrt 2 - 8
      {2, 2, 184},  // d = 5.5 * sqrt 2 - 8 = -0.222
      {1, 3, 152},  // d = hypot(6.5, 4.5) - 8 = -0.094
      {1, 2, 0},  // d = +0.515
  };
  for (const Probe& p : probes) {
    uint32_t px = r.at(p.x, p.y);
    EXPECT_EQ(static_cast<int>(px >> 24), p.alpha) << p.x << "," << p.y;
    // Transparent pixels carry no colour; the others keep the body's.
    EXPECT_EQ(px & 0xFFFFFF, p.alpha > 0 ? 0xC86432u : 0u) << p.x << "," << p.y;
  }
}

TEST(CardRender, GradientRowsRoundHalvesAwayFromZero) {
  xf::CardSpec s = spec(20, 11, 0, 0, 0, 0, 0.0);
  s.top = {0, 0, 0};
  s.bottom = {255, 100, 10};
  Rendered r = rgba(s);
  // t = y / 10; red 25.5, 76.5, 127.5, 178.5 and 229.5 all round up.
  const int red[11] = {0, 26, 51, 77, 102, 128, 153, 179, 204, 230, 255};
  for (int y = 0; y < 11; ++y) EXPECT_EQ(r.at(10, y), argb(255, red[y], 10 * y, y)) << "row " << y;
}

TEST(CardRender, BorderRingBlendsByDistanceInward) {
  xf::CardSpec s = spec(30, 20, 0, 2, 0, 0, 0.0);
  s.top = s.bottom = {0, 0, 0};
  s.border_rgb = {200, 100, 40};
  Rendered two = rgba(s);
  EXPECT_EQ(two.at(0, 10), argb(255, 150, 75, 30));  // d = -0.5: f = 0.75
  EXPECT_EQ(two.at(1, 10), argb(255, 50, 25, 10));  // d = -1.5: f = 0.25
  EXPECT_EQ(two.at(2, 10), argb(255, 0, 0, 0));  // d = -2.5: inside the ring
  EXPECT_EQ(two.at(29, 10), two.at(0, 10));
  EXPECT_EQ(two.at(15, 0), two.at(0, 10));  // top edge alike
  s.border = 1;
  Rendered one = rgba(s);
  EXPECT_EQ(one.at(0, 10), argb(255, 100, 50, 20));  // f = 0.5
  EXPECT_EQ(one.at(1, 10), argb(255, 0, 0, 0));
  EXPECT_EQ(one.at(15, 19), argb(255, 100, 50, 20));
}

TEST(CardRender, ShadowFallsOffSmoothlyBelowTheBody) {
  // Square corners, shadow 6 px down, blur 16, opacity 0.5: along the middle
  // column the alpha is 255 * 0.5 * smoothstep(0.5 - ds / 16).
  Rendered r = rgba(spec(40, 20, 0, 0, 6, 16, 0.5));
  ASSERT_EQ(r.margin, 24);
  struct Probe {
    int y, alpha;
  } probes[] = {{20, 119}, {22, 103}, {25, 70}, {30, 16}, {34, 0}, {43, 0}, {-1, 3}, {-10, 0}};
  for (const Probe& p : probes) EXPECT_EQ(r.at(20, p.y), argb(p.alpha, 0, 0, 0)) << "row " << p.y;
}

TEST(CardRender, EdgeOverShadowKeepsStraightColour) {
  // The corner pixels of a card over its own shadow: alpha a = as (1 - c) + c
  // and colour * c / a, so blending over black ground gives colour * c.
  Rendered r = rgba(spec(40, 20, 8, 0, 6, 16, 0.5));
  EXPECT_EQ(r.at(2, 2), argb(188, 196, 98, 49));
  EXPECT_EQ(r.at(1, 3), argb(158, 191, 96, 48));
  EXPECT_EQ(r.at(0, 10), argb(255, 200, 100, 50));
}

// --- Sizes and limits.

TEST(CardRender, MarginMakesRoomForTheShadowOnly) {
  struct Case {
    int dy, blur;
    double alpha;
    int margin;
  } cases[] = {{6, 16, 0.45, 24}, {-4, 3, 0.2, 9}, {6, 16, 0.0, 2}, {6, 16, -0.3, 2}};
  for (const Case& c : cases) {
    Rendered r = rgba(spec(50, 30, 8, 1, c.dy, c.blur, c.alpha));
    EXPECT_EQ(r.margin, c.margin);
    EXPECT_EQ(r.width, 50 + 2 * c.margin);
    EXPECT_EQ(r.height, 30 + 2 * c.margin);
    EXPECT_EQ(r.pixels.size(), static_cast<size_t>(r.width * r.height));
  }
}

TEST(CardRender, WithoutShadowNothingOutsideTheBodyHasAlpha) {
  Rendered r = rgba(spec(50, 30, 8, 1, 6, 16, 0.0));
  int coloured = 0;
  for (int k = 0; k < r.height; ++k)
    for (int j = 0; j < r.width; ++j) {
      int x = j - r.margin, y = k - r.margin;
      bool in_body = x >= 0 && x < 50 && y >= 0 && y < 30;
      uint32_t px = r.pixels[static_cast<size_t>(k * r.width + j)];
      if (!in_body) {
        EXPECT_EQ(px, 0u) << x << "," << y;
      }
      coloured += px != 0;
    }
  EXPECT_GT(coloured, 50 * 30 - 4 * 16);  // the body itself is there
}

TEST(CardRender, SmallestCardIsThreeByThree) {
  Rendered r = rgba(spec(3, 3, 1, 1, 6, 16, 0.0));
  ASSERT_EQ(r.width, 7);
  ASSERT_EQ(r.height, 7);
  // The centre lies 1.5 px inside: full coverage, no border blend.
  EXPECT_EQ(r.at(1, 1), argb(255, 200, 100, 50));
  EXPECT_GT(r.at(0, 1) >> 24, 0u);
  EXPECT_EQ(r.at(-1, 1), 0u);
}

TEST(CardRender, NonsenseParametersStayInsideTheirBytes) {
  // A body without pixels has no card, not even a shadow.
  for (int w : {0, -10}) {
    int bw = -1, bh = -1;
    EXPECT_TRUE(xf::render_card_rgba(spec(w, 30, 0, 1, 6, 16, 0.5), bw, bh).empty()) << w;
    EXPECT_TRUE(xf::render_card(spec(30, w, 0, 1, 6, 16, 0.5), bw, bh).empty()) << w;
    EXPECT_EQ(bw, 0);
    EXPECT_EQ(bh, 0);
  }
  // An opacity above 1 saturates instead of spilling out of the alpha byte.
  EXPECT_EQ(rgba(spec(40, 40, 0, 0, 20, 16, 2.0)).at(20, 40), argb(255, 0, 0, 0));
  EXPECT_EQ(rgba(spec(40, 20, 8, 1, 6, 16, 2.0)).pixels,
            rgba(spec(40, 20, 8, 1, 6, 16, 1.0)).pixels);
  // A negative ring is no ring: the row above the body stays transparent.
  EXPECT_EQ(rgba(spec(40, 20, 0, -2, 6, 16, 0.0)).at(20, -1), 0u);
}

// --- Every pixel against the plain evaluation; this also shows that the
// interior shortcut gives what the full formulas give.

TEST(CardRender, EveryPixelMatchesTheFormulas) {
  struct Case {
    const char* name;
    xf::CardSpec spec;
  };
  xf::CardSpec button = spec(160, 34, 8, 1, 6, 16, 0.45);
  button.top = {40, 46, 54};
  button.bottom = {21, 26, 32};
  button.border_rgb = {230, 237, 243};
  xf::CardSpec area = spec(720, 360, 18, 1, 6, 16, 0.225);
  area.top = {250, 250, 250};
  area.bottom = {10, 20, 30};
  xf::CardSpec lifted = spec(30, 12, 0, 2, -4, 3, 0.2);
  lifted.bottom = {0, 255, 128};
  xf::CardSpec sharp_shadow = spec(21, 9, 4, 0, 2, 0, 0.18);
  xf::CardSpec thick_ring = spec(40, 40, 20, 5, 6, 16, 0.45);
  thick_ring.outer = {255, 255, 255};
  const Case cases[] = {
      {"button", button},
      {"text area", area},
      {"smallest", spec(3, 3, 1, 1, 6, 16, 0.0)},
      {"check box", spec(15, 15, 7, 1, 6, 16, 0.0)},
      {"lifted shadow", lifted},
      {"blur 0", sharp_shadow},
      {"one row", spec(10, 1, 0, 1, 6, 16, 0.45)},
      {"circle with thick ring", thick_ring},
  };
  for (const Case& c : cases) {
    Rendered a = rgba(c.spec), o = opaque(c.spec);
    ASSERT_EQ(a.width, o.width) << c.name;
    int mismatches = 0;
    for (int k = 0; k < a.height && mismatches < 5; ++k)
      for (int j = 0; j < a.width && mismatches < 5; ++j) {
        Expected e = evaluate(c.spec, j - a.margin, k - a.margin);
        size_t i = static_cast<size_t>(k * a.width + j);
        if (a.pixels[i] != e.rgba || o.pixels[i] != e.opaque) {
          ++mismatches;
          ADD_FAILURE() << c.name << " at " << j - a.margin << "," << k - a.margin << std::hex
                        << ": rgba " << a.pixels[i] << " want " << e.rgba << ", opaque "
                        << o.pixels[i] << " want " << e.opaque;
        }
      }
  }
}

}  // namespace
