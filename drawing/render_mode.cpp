/*
 * Settles the process's repaint mode in two steps: the environment is read once, then the
 * command-line options may overwrite the result.
 */
#include "render_mode.h"

#include <cstdlib>
#include <cstring>

namespace xf {

int g_render_mode = -1;
bool g_prerender = false;

static int mode_from_environment() {
  const char* env = std::getenv("PEVRA_RENDER_MODE");
  if (env && std::strcmp(env, "immediate") == 0) return kImmediate;
  if (env && std::strcmp(env, "dirty") == 0) return kDirty;
  return kRetained;
}

int render_mode() {
  if (g_render_mode < 0) g_render_mode = mode_from_environment();
  return g_render_mode;
}

void apply_render_options(const std::string& mode, bool prerender) {
  render_mode();  // the environment is read first, whatever the options say
  // The prerender flag wins over the string, so prerender with "dirty" ends as retained. An empty
  // or unknown string matches no branch and keeps the mode already decided.
  if (prerender || mode == "prerender") {
    g_render_mode = kRetained;
    g_prerender = true;
  } else if (mode == "immediate") {
    g_render_mode = kImmediate;
  } else if (mode == "dirty") {
    g_render_mode = kDirty;
  } else if (mode == "retained") {
    g_render_mode = kRetained;
  }
}

}  // namespace xf
