// How an exposed window is repainted: redrawn from its widgets, or copied
// (whole or only the exposed part) from the last complete frame.
#pragma once

#include <string>

namespace xf {

enum RenderMode { kImmediate = 0, kDirty = 1, kRetained = 2 };

// The process-wide mode. PEVRA_RENDER_MODE decides it on first access
// ("immediate", "dirty", anything else retained); the option parser may
// override it afterwards through apply_render_options.
int& render_mode_state();

// Set by "--prerender" and "--render-mode prerender"; prerendering behaves as
// the retained mode.
bool& prerender_state();

// Hand-over from the option parser: mode is "" (not given), "immediate",
// "dirty", "retained" or "prerender".
void apply_render_options(const std::string& mode, bool prerender);

}  // namespace xf
