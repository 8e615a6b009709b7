// The render mode is decided from PEVRA_RENDER_MODE on first access; each
// case runs in a fresh process so that first access really happens there.
#include "render_mode.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(RenderModeDeathTest, EnvironmentDecidesOnFirstAccess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* env;  // null: unset
    int mode;
  } cases[] = {{nullptr, xf::kRetained}, {"immediate", xf::kImmediate}, {"dirty", xf::kDirty},
               {"retained", xf::kRetained}, {"prerender", xf::kRetained}, {"Dirty", xf::kRetained},
               {"fast", xf::kRetained}, {"", xf::kRetained}};
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          if (c.env) setenv("PEVRA_RENDER_MODE", c.env, 1);
          else unsetenv("PEVRA_RENDER_MODE");
          std::exit(xf::render_mode());
        },
        ::testing::ExitedWithCode(c.mode), "")
        << (c.env ? c.env : "(unset)");
  }
}

TEST(RenderMode, OptionsHandOver) {
  struct Case {
    const char* mode;
    bool prerender;
    int want;
    bool want_prerender;
  } cases[] = {
      {"immediate", false, xf::kImmediate, false}, {"dirty", false, xf::kDirty, false},
      {"retained", false, xf::kRetained, false},   {"prerender", false, xf::kRetained, true},
      {"immediate", true, xf::kRetained, true},    {"", true, xf::kRetained, true},
  };
  for (const Case& c : cases) {
    xf::g_render_mode = -1;
    xf::g_prerender = false;
    xf::apply_render_options(c.mode, c.prerender);
    EXPECT_EQ(xf::g_render_mode, c.want) << c.mode;
    EXPECT_EQ(xf::g_prerender, c.want_prerender) << c.mode;
  }
  xf::g_render_mode = xf::kDirty;
  xf::apply_render_options("", false);
  EXPECT_EQ(xf::g_render_mode, xf::kDirty);  // neither option: left as it was
}

}  // namespace
