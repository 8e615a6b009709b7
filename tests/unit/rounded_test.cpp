// Corner radii, the rounded hit test and the card shades, with the design
// switched on and off.
// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include "rounded.h"

#include <cstdlib>

#include "design.h"
#include "shades.h"
#include "themes.h"

namespace {

class RoundedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("PEVRA_ROUNDED");
    g_design = DesignTokens{};
  }
  void TearDown() override { unsetenv("PEVRA_ROUNDED"); }
};

TEST_F(RoundedTest, RadiusForSize) {
  struct Case {
    int w, h, min_radius, radius;
  } cases[] = {
      {40, 40, 0, 8},  // 16 * 0.5
      {300, 40, 0, 18},  // the width selects the large scale: 17.6
      {299, 89, 0, 8},  // just below both thresholds
      {100, 90, 0, 18},  // the height selects it
      {100, 120, 8, 18},  // a smaller request keeps the token radius
      {10, 4, 0, 2},  // half the height
      {15, 15, 0, 7},  // half of 15 truncates
      {160, 34, 0, 8},  // a button
      {720, 360, 0, 18},  // the text area
      {100, 100, 60, 44},  // the request is capped at 40 before scaling
      {40, 40, 17, 9},  // 8.5 rounds away from zero
      {40, 40, 30, 15},  // 30 * 0.5
      {0, 0, 0, 0},  // nothing to round
      {-6, 20, 0, 0},  // never below 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(xf::radius_for(c.w, c.h, c.min_radius), c.radius)
        << c.w << "x" << c.h << " min " << c.min_radius;
  // The rule does not ask whether the design is on.
  setenv("PEVRA_ROUNDED", "off", 1);
  EXPECT_EQ(xf::radius_for(40, 40, 0), 8);
}

TEST_F(RoundedTest, ContainsCutsCornersOnlyWhileTheDesignIsActive) {
  pv_apply_design(pv_find_theme("nord"));
  ASSERT_TRUE(rounded_design_active());
  // Rectangle (10, 10)-(50, 30), bounds inclusive.
  struct Case {
    int px, py, radius;
    bool inside;
  } cases[] = {
      {30, 20, 8, true},
      {10, 10, 8, false},
      {18, 10, 8, true},  // 0 + 64 <= 64
      {17, 10, 8, false},  // 1 + 64 > 64
      {10, 18, 8, true},
      {50, 30, 8, false},
      {42, 30, 8, true},
      {50, 20, 8, true},
      {9, 20, 8, false},
      {51, 20, 8, false},
      {30, 31, 8, false},
      {10, 10, 0, true},
      {50, 30, -3, true},  // no radius: square
      // A radius beyond half the smaller side is limited to it (20 >> 1 = 10).
      {20, 10, 100, true},
      {15, 12, 100, true},
      {12, 12, 100, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(xf::rounded_contains(c.px, c.py, 10, 10, 50, 30, c.radius), c.inside)
        << c.px << "," << c.py << " r " << c.radius;

  for (const char* off : {"off", "0"}) {
    setenv("PEVRA_ROUNDED", off, 1);
    EXPECT_TRUE(xf::rounded_contains(10, 10, 10, 10, 50, 30, 8)) << off;
    EXPECT_TRUE(xf::rounded_contains(50, 30, 10, 10, 50, 30, 8)) << off;
    EXPECT_FALSE(xf::rounded_contains(9, 10, 10, 10, 50, 30, 8)) << off;
  }
  unsetenv("PEVRA_ROUNDED");
  g_design = DesignTokens{};  // no theme applied
  EXPECT_TRUE(xf::rounded_contains(10, 10, 10, 10, 50, 30, 8));
}

TEST_F(RoundedTest, ShadesRoundHalvesAwayFromZero) {
  struct Case {
    int v, lighter, darker, shell;
  } cases[] = {
      {0, 18, 0, 0},  // 17.85
      {255, 255, 242, 199},  // 242.25, 198.9
      {100, 111, 95, 78},  // 110.85
      {10, 27, 10, 8},  // darker: 9.5 rounds up; shell: 7.8
      {50, 64, 48, 39},  // 64.35, 47.5, 39
  };
  for (const Case& c : cases) {
    Srgb in{c.v, c.v, c.v};
    EXPECT_EQ(xf::lighter(in).g, c.lighter) << c.v;
    EXPECT_EQ(xf::darker(in).b, c.darker) << c.v;
    EXPECT_EQ(xf::shell_border(in).r, c.shell) << c.v;
  }
  Srgb mixed = xf::lighter(Srgb{0, 100, 255});
  EXPECT_EQ(mixed.r, 18);
  EXPECT_EQ(mixed.g, 111);
  EXPECT_EQ(mixed.b, 255);
}

}  // namespace
