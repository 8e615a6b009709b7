#include "design.h"

#include <cstdlib>
#include <cstring>

#include "themes.h"

DesignTokens g_design;

// Only the exact words "0" and "off" switch the design off; "OFF", "false" or
// an empty value leave it on.
static bool rounded_switched_off() {
  const char* env = std::getenv("PEVRA_ROUNDED");
  return env && (std::strcmp(env, "0") == 0 || std::strcmp(env, "off") == 0);
}

void pv_apply_design(const PvTheme* theme) {
  if (!theme || rounded_switched_off()) return;
  DesignTokens& tokens = g_design;
  tokens = DesignTokens{};
  tokens.enabled = true;
  tokens.shadow_alpha = theme->dark ? 0.45 : 0.18;
  tokens.bg[0] = theme->bg.r;
  tokens.bg[1] = theme->bg.g;
  tokens.bg[2] = theme->bg.b;
}

bool rounded_design_active() { return g_design.enabled && !rounded_switched_off(); }
