#include "smooth_line.h"

#include <algorithm>
#include <cmath>

#include "caches.h"

namespace xf {

namespace {

// Coverage is quantised so that a line needs only a handful of colours.
constexpr int kSteps = 8;

// Distance from the centre of pixel (px, py) to the segment a-b.
double distance_to_segment(double px, double py, PointF a, PointF b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - px, ey = a.y + t * dy - py;
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

std::vector<std::vector<XPoint>> polyline_coverage(const std::vector<PointF>& points, double width,
                                                   int steps) {
  std::vector<std::vector<XPoint>> levels(static_cast<size_t>(steps) + 1);
  if (points.empty() || steps < 1) return levels;
  const double reach = width / 2 + 1;
  double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (const PointF& p : points) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  const int left = static_cast<int>(std::floor(x0 - reach)),
            top = static_cast<int>(std::floor(y0 - reach));
  const int right = static_cast<int>(std::ceil(x1 + reach)),
            bottom = static_cast<int>(std::ceil(y1 + reach));
  const size_t columns = static_cast<size_t>(right - left + 1);
  // The nearest the line comes to each pixel's centre: the union of the
  // segments' bands, so joins are round and drawn once.
  std::vector<double> nearest(columns * static_cast<size_t>(bottom - top + 1), reach + 1);
  for (size_t i = 0; i < points.size(); ++i) {
    const PointF a = points[i], b = points[i + 1 < points.size() ? i + 1 : i];
    const int sx0 = static_cast<int>(std::floor(std::min(a.x, b.x) - reach));
    const int sx1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + reach));
    const int sy0 = static_cast<int>(std::floor(std::min(a.y, b.y) - reach));
    const int sy1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + reach));
    for (int y = sy0; y <= sy1; ++y)
      for (int x = sx0; x <= sx1; ++x) {
        double& n = nearest[static_cast<size_t>(y - top) * columns + static_cast<size_t>(x - left)];
        n = std::min(n, distance_to_segment(x + 0.5, y + 0.5, a, b));
      }
  }
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const double n =
          nearest[static_cast<size_t>(y - top) * columns + static_cast<size_t>(x - left)];
      // A pixel is a unit square: full inside the band less half a pixel,
      // nothing beyond it plus half a pixel, linear between.
      const double cover = std::clamp(width / 2 + 0.5 - n, 0.0, 1.0);
      const int level = static_cast<int>(std::lround(cover * steps));
      if (level > 0 && x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767)
        levels[static_cast<size_t>(level)].push_back(
            {static_cast<short>(x), static_cast<short>(y)});
    }
  return levels;
}

void draw_smooth_polyline(Display* display, Drawable d, GC gc, const std::vector<PointF>& points,
                          double width, Srgb color, Srgb bg) {
  std::vector<std::vector<XPoint>> levels = polyline_coverage(points, width, kSteps);
  const int screen = PVXDefaultScreen(display);
  for (int level = 1; level <= kSteps; ++level) {
    std::vector<XPoint>& pixels = levels[static_cast<size_t>(level)];
    if (pixels.empty()) continue;
    auto mix = [level](int c, int b) {
      return (c * level + b * (kSteps - level) + kSteps / 2) / kSteps;
    };
    XSetForeground(display, gc,
                   alloc_color_cached(display, screen, mix(color.r, bg.r), mix(color.g, bg.g),
                                      mix(color.b, bg.b)));
    XDrawPoints(display, d, gc, pixels.data(), static_cast<int>(pixels.size()), CoordModeOrigin);
  }
}

}  // namespace xf
