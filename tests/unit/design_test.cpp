// Design tokens follow the chosen theme unless PEVRA_ROUNDED switches the
// rounded design off.
#include "design.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "themes.h"

namespace {

class DesignTest : public ::testing::Test {
 protected:
  // Both inputs outlive a test: the environment variable and the global tokens. Each test
  // therefore starts with the variable unset and the tokens at their defaults.
  void SetUp() override {
    unsetenv("PEVRA_ROUNDED");
    g_design = DesignTokens{};
  }
};

TEST_F(DesignTest, ThemeSetsShadowAndBackground) {
  struct Case {
    const char* theme;
    double shadow_alpha;
    int bg[3];
  } cases[] = {
      {"github-dark", 0.45, {13, 17, 23}},
      {"nord", 0.45, {46, 52, 64}},
      {"github-light", 0.18, {255, 255, 255}},
      {"solarized-light", 0.18, {253, 246, 227}},
  };
  for (const Case& c : cases) {
    // Starting from the defaults again ensures that the values checked come from this theme and
    // not from the one before.
    g_design = DesignTokens{};
    pv_apply_design(pv_find_theme(c.theme));
    const DesignTokens& t = g_design;
    EXPECT_TRUE(t.enabled) << c.theme;
    EXPECT_TRUE(rounded_design_active()) << c.theme;
    EXPECT_EQ(t.radius, 16) << c.theme;
    EXPECT_EQ(t.shadow_alpha, c.shadow_alpha) << c.theme;
    EXPECT_EQ(t.bg[0], c.bg[0]) << c.theme;
    EXPECT_EQ(t.bg[1], c.bg[1]) << c.theme;
    EXPECT_EQ(t.bg[2], c.bg[2]) << c.theme;
  }
  pv_apply_design(nullptr);  // no theme: nothing changes
  // 253 is the red of solarized-light, the last theme applied in the loop.
  EXPECT_EQ(g_design.bg[0], 253);
}

TEST_F(DesignTest, OnlyExactZeroOrOffSwitchesTheDesignOff) {
  for (const char* off : {"0", "off"}) {
    g_design = DesignTokens{};
    setenv("PEVRA_ROUNDED", off, 1);
    pv_apply_design(pv_find_theme("nord"));
    EXPECT_FALSE(g_design.enabled) << off;
    // 13 is the default red, where nord would give 46, so with the switch off the theme's
    // background is not taken over either.
    EXPECT_EQ(g_design.bg[0], 13) << off;
    EXPECT_FALSE(rounded_design_active()) << off;
  }
  // The comparison is exact and case-sensitive, and a variable that is set but empty leaves the
  // design on.
  for (const char* on : {"1", "on", "OFF", "", "00", "false"}) {
    g_design = DesignTokens{};
    setenv("PEVRA_ROUNDED", on, 1);
    pv_apply_design(pv_find_theme("nord"));
    EXPECT_TRUE(rounded_design_active()) << on;
  }
  // The switch is read at every call, not only when the theme is applied.
  setenv("PEVRA_ROUNDED", "off", 1);
  EXPECT_FALSE(rounded_design_active());
}

TEST_F(DesignTest, WithoutAThemeTheDesignStaysOff) {
  // The default tokens have the design disabled; it takes a theme to enable it.
  pv_apply_design(nullptr);
  EXPECT_FALSE(rounded_design_active());
}

}  // namespace
