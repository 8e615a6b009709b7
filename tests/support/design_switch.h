// The rounded design switched for a test: the tokens and PEVRA_ROUNDED are
// process-wide, so every test that touches them starts from a known state.
#pragma once

#include <cstdlib>

#include "design.h"
#include "themes.h"

// PEVRA_ROUNDED cleared and the tokens back to their built-in values; then,
// unless `theme` is null, the design on with `theme`'s tokens.
inline void set_design(const PvTheme* theme) {
  unsetenv("PEVRA_ROUNDED");
  g_design = DesignTokens{};
  if (theme) pv_apply_design(theme);
}

// The design on with github-dark, the theme the widget tests draw in, or off.
inline void set_design(bool on) { set_design(on ? pv_find_theme("github-dark") : nullptr); }
