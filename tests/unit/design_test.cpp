// Design tokens follow the chosen theme unless PEVRA_ROUNDED switches the
// rounded design off.
#include "design.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "themes.h"

namespace {

class DesignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("PEVRA_ROUNDED");
    xf::design_ref() = DesignTokens{};
  }
};

TEST_F(DesignTest, BuiltInValuesAreThoseOfGithubDark) {
  DesignTokens builtin = xf::design_ref();
  pv_apply_design(pv_find_theme("github-dark"));
  DesignTokens& t = xf::design_ref();
  EXPECT_TRUE(t.enabled);
  EXPECT_EQ(t.radius, builtin.radius);
  EXPECT_EQ(t.shadow_alpha, builtin.shadow_alpha);
  EXPECT_EQ(t.bg[0], builtin.bg[0]);
  EXPECT_EQ(t.bg[1], builtin.bg[1]);
  EXPECT_EQ(t.bg[2], builtin.bg[2]);
  EXPECT_TRUE(rounded_design_active());
}

TEST_F(DesignTest, ThemeSetsShadowAndBackground) {
  for (const PvTheme& theme : kPvThemes) {
    pv_apply_design(&theme);
    EXPECT_EQ(xf::design_ref().shadow_alpha, theme.dark ? 0.45 : 0.18) << theme.id;
  }
  pv_apply_design(pv_find_theme("nord"));
  EXPECT_EQ(xf::design_ref().bg[0], 46);
  EXPECT_EQ(xf::design_ref().bg[1], 52);
  EXPECT_EQ(xf::design_ref().bg[2], 64);
  pv_apply_design(pv_find_theme("solarized-light"));
  EXPECT_EQ(xf::design_ref().bg[0], 253);
  EXPECT_EQ(xf::design_ref().bg[1], 246);
  EXPECT_EQ(xf::design_ref().bg[2], 227);
  pv_apply_design(nullptr);  // no theme: nothing changes
  EXPECT_EQ(xf::design_ref().bg[0], 253);
}

TEST_F(DesignTest, OnlyExactZeroOrOffSwitchesTheDesignOff) {
  for (const char* off : {"0", "off"}) {
    xf::design_ref() = DesignTokens{};
    setenv("PEVRA_ROUNDED", off, 1);
    pv_apply_design(pv_find_theme("nord"));
    EXPECT_FALSE(xf::design_ref().enabled) << off;
    EXPECT_EQ(xf::design_ref().bg[0], 13) << off;
    EXPECT_FALSE(rounded_design_active()) << off;
  }
  for (const char* on : {"1", "on", "OFF", "", "00", "false"}) {
    xf::design_ref() = DesignTokens{};
    setenv("PEVRA_ROUNDED", on, 1);
    pv_apply_design(pv_find_theme("nord"));
    EXPECT_TRUE(rounded_design_active()) << on;
  }
  // The switch is read at every call, not only when the theme is applied.
  setenv("PEVRA_ROUNDED", "off", 1);
  EXPECT_FALSE(rounded_design_active());
}

TEST_F(DesignTest, WithoutAThemeTheDesignStaysOff) {
  pv_apply_design(nullptr);
  EXPECT_FALSE(rounded_design_active());
}

}  // namespace
