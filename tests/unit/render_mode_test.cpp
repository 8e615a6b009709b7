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
          std::exit(xf::render_mode_state());
        },
        ::testing::ExitedWithCode(c.mode), "")
        << (c.env ? c.env : "(unset)");
  }
}

}  // namespace
