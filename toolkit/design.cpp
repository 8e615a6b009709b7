#include "design.h"

#include <cstdlib>
#include <cstring>

#include "themes.h"

namespace xf {
DesignTokens& design_ref() {
  static DesignTokens tokens;
  return tokens;
}
}  // namespace xf

// Only the exact words "0" and "off" switch the design off; "OFF", "false" or
// an empty value leave it on.
static bool rounded_switched_off() {
  const char* env = std::getenv("PEVRA_ROUNDED");
  return env && (std::strcmp(env, "0") == 0 || std::strcmp(env, "off") == 0);
}

void pv_apply_design(const PvTheme* theme) {
  if (!theme || rounded_switched_off()) return;
  DesignTokens& tokens = xf::design_ref();
  tokens = DesignTokens{};
  tokens.enabled = true;
  tokens.shadow_alpha = theme->dark ? 0.45 : 0.18;
  tokens.bg[0] = theme->bg.r;
  tokens.bg[1] = theme->bg.g;
  tokens.bg[2] = theme->bg.b;
}

bool rounded_design_active() { return xf::design_ref().enabled && !rounded_switched_off(); }
