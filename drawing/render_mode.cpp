#include "render_mode.h"

#include <cstdlib>
#include <cstring>

namespace xf {

static int mode_from_environment() {
  const char* env = std::getenv("PEVRA_RENDER_MODE");
  if (env && std::strcmp(env, "immediate") == 0) return kImmediate;
  if (env && std::strcmp(env, "dirty") == 0) return kDirty;
  return kRetained;
}

int& render_mode_state() {
  static int mode = mode_from_environment();
  return mode;
}

bool& prerender_state() {
  static bool prerender = false;
  return prerender;
}

void apply_render_options(const std::string& mode, bool prerender) {
  int& state = render_mode_state();  // the environment is read first in any case
  if (prerender || mode == "prerender") {
    state = kRetained;
    prerender_state() = true;
  } else if (mode == "immediate") {
    state = kImmediate;
  } else if (mode == "dirty") {
    state = kDirty;
  } else if (mode == "retained") {
    state = kRetained;
  }
}

}  // namespace xf
