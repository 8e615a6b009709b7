// How an exposed window is repainted: redrawn from its widgets, or copied
// (whole or only the exposed part) from the last complete frame.
#pragma once

#include <string>

namespace xf {

enum RenderMode { kImmediate = 0, kDirty = 1, kRetained = 2 };

// The process-wide mode: -1 until render_mode() first decides it from
// PEVRA_RENDER_MODE ("immediate", "dirty", anything else retained). Written
// by that first read and by apply_render_options, before the window opens;
// read by the retained frame on the event-loop thread.
extern int g_render_mode;

// Set by apply_render_options for "--prerender" and "--render-mode
// prerender"; prerendering behaves as the retained mode, so nothing that
// draws reads it.
extern bool g_prerender;

// g_render_mode, decided from the environment if it is not yet.
int render_mode();

// Hand-over from the option parser: mode is "" (not given), "immediate",
// "dirty", "retained" or "prerender". The environment is read first in any
// case.
void apply_render_options(const std::string& mode, bool prerender);

}  // namespace xf
