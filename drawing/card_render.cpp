// The software renderers of cards: no display is involved, so every pixel
// can be checked against the geometry directly.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "card.h"
#include "rounded.h"

namespace xf {

int card_margin(const CardSpec& spec) {
  return spec.shadow_alpha > 0 ? std::abs(spec.shadow_dy) + spec.shadow_blur + 2 : 2;
}

CardInterior card_interior(const CardSpec& spec) {
  // A negative border would otherwise let the interior claim rows outside
  // the body.
  const int margin = card_margin(spec);
  const int border = std::max(spec.border, 0);
  const int side = std::max(std::max(spec.radius, 0), border);
  return {margin + side + 1, margin + border + 1, margin + spec.width - side - 1,
          margin + spec.height - border - 1};
}

namespace {

double clamp01(double v) { return std::min(std::max(v, 0.0), 1.0); }

Srgb mix(Srgb from, Srgb to, double t) {
  return {nearest(from.r + (to.r - from.r) * t), nearest(from.g + (to.g - from.g) * t),
          nearest(from.b + (to.b - from.b) * t)};
}

uint32_t pack(int alpha, Srgb c) {
  return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(c.r) << 16 |
         static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b);
}

// What one buffer pixel of a card is made of, before it meets a ground.
struct CardSample {
  bool interior;  // well inside the body: the row colour, opaque
  double shadow;  // shadow opacity under the pixel
  double coverage;  // how much of the pixel the body covers
  Srgb colour;  // the body's colour there, border blend included
};

// A card's measures as the renderers use them.
struct CardGeometry {
  const CardSpec* spec;
  int w, h;
  int r, b;  // radius and border, never negative
  double shadow_alpha;  // at most 1
  int margin;
  CardInterior interior;
  std::vector<Srgb> row_colour;  // gradient colour of every buffer row
};

CardGeometry geometry_of(const CardSpec& spec) {
  CardGeometry g;
  g.spec = &spec;
  g.w = spec.width;
  g.h = spec.height;
  // Neither a negative radius nor a negative border means anything but none.
  g.r = std::max(spec.radius, 0);
  g.b = std::max(spec.border, 0);
  // Opacity above 1 has no meaning and would overflow the alpha byte.
  g.shadow_alpha = std::min(spec.shadow_alpha, 1.0);
  g.margin = card_margin(spec);
  g.interior = card_interior(spec);
  const int rows = g.h + 2 * g.margin;
  g.row_colour.reserve(static_cast<size_t>(rows));
  for (int k = 0; k < rows; ++k) {
    double t = g.h < 2 ? 0.0 : clamp01(static_cast<double>(k - g.margin) / (g.h - 1));
    g.row_colour.push_back(mix(spec.top, spec.bottom, t));
  }
  return g;
}

// Signed distance to the rounded body, negative inside.
double distance(const CardGeometry& g, double px, double py) {
  double qx = std::fabs(px - g.w / 2.0) - (g.w / 2.0 - g.r);
  double qy = std::fabs(py - g.h / 2.0) - (g.h / 2.0 - g.r);
  double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - g.r;
}

CardSample sample(const CardGeometry& g, int column, int row) {
  const int x = column - g.margin, y = row - g.margin;
  Srgb colour = g.row_colour[static_cast<size_t>(row)];
  const CardInterior& in = g.interior;
  if (in.x0 <= column && column < in.x1 && in.y0 <= row && row < in.y1)
    return {true, 0.0, 1.0, colour};
  double shadow = 0;
  if (g.spec->shadow_alpha > 0) {
    double ds = distance(g, x + 0.5, y - g.spec->shadow_dy + 0.5);
    double s = 0.5 - ds / std::max(g.spec->shadow_blur, 1);
    double factor = s <= 0 ? 0.0 : s >= 1 ? 1.0 : s * s * (3 - 2 * s);
    shadow = g.shadow_alpha * factor;
  }
  double d = distance(g, x + 0.5, y + 0.5);
  double coverage = clamp01(0.5 - d);
  if (coverage > 0 && g.b > 0 && d > -g.b)
    colour = mix(colour, g.spec->border_rgb, clamp01((d + g.b) / g.b));
  return {false, shadow, coverage, colour};
}

template <typename Finish>
std::vector<uint32_t> render(const CardSpec& spec, int& out_width, int& out_height, Finish finish) {
  if (spec.width <= 0 || spec.height <= 0) {
    out_width = out_height = 0;
    return {};
  }
  const CardGeometry g = geometry_of(spec);
  const int bw = g.w + 2 * g.margin, bh = g.h + 2 * g.margin;
  out_width = bw;
  out_height = bh;
  std::vector<uint32_t> pixels(static_cast<size_t>(bw) * static_cast<size_t>(bh));
  for (int row = 0; row < bh; ++row)
    for (int column = 0; column < bw; ++column)
      pixels[static_cast<size_t>(row) * static_cast<size_t>(bw) + static_cast<size_t>(column)] =
          finish(sample(g, column, row));
  return pixels;
}

}  // namespace

std::vector<uint32_t> render_card_rgba(const CardSpec& spec, int& out_width, int& out_height) {
  return render(spec, out_width, out_height, [](const CardSample& s) -> uint32_t {
    if (s.interior) return pack(255, s.colour);
    if (s.coverage <= 0) return s.shadow <= 0 ? 0u : pack(nearest(255 * s.shadow), Srgb{});
    double a = s.shadow * (1 - s.coverage) + s.coverage;  // the body over its shadow
    double k = s.coverage / a;
    Srgb straight{nearest(s.colour.r * k), nearest(s.colour.g * k), nearest(s.colour.b * k)};
    return pack(nearest(255 * a), straight);
  });
}

std::vector<uint32_t> render_card(const CardSpec& spec, int& out_width, int& out_height) {
  const Srgb outer = spec.outer;
  return render(spec, out_width, out_height, [outer](const CardSample& s) -> uint32_t {
    if (s.interior) return pack(0, s.colour);
    Srgb ground{nearest(outer.r - outer.r * s.shadow), nearest(outer.g - outer.g * s.shadow),
                nearest(outer.b - outer.b * s.shadow)};
    return pack(0, s.coverage <= 0 ? ground : mix(ground, s.colour, s.coverage));
  });
}

}  // namespace xf
