// Lines with anti-aliased edges through core Xlib, which blends nothing:
// each pixel the line touches gets its own colour, the line's colour mixed
// into the background by how much of the pixel the line covers.
#pragma once

#include <vector>

#include "pv_x11.h"
#include "styles.h"

namespace xf {

struct PointF {
  double x, y;
};

// How much of each pixel of a polyline `width` pixels wide (round joins and
// ends) covers, in `steps` levels: the pixels of each level, 1..steps.
std::vector<std::vector<XPoint>> polyline_coverage(const std::vector<PointF>& points, double width,
                                                   int steps);

// Draws the polyline in `color` over a background of `bg`; the GC's
// foreground is left changed.
void draw_smooth_polyline(Display* display, Drawable d, GC gc, const std::vector<PointF>& points,
                          double width, Srgb color, Srgb bg);

}  // namespace xf
