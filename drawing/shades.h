// The lighter and darker shades of a control colour that give a card its
// vertical gradient, from the design's tint and shade.
#pragma once

#include <cmath>

#include "design.h"
#include "styles.h"

namespace xf {

// Each channel v becomes nearest(v - v * amount), halves away from zero.
inline Srgb darker_by(Srgb c, double amount) {
  auto down = [amount](int v) { return static_cast<int>(std::lround(v - v * amount)); };
  return {down(c.r), down(c.g), down(c.b)};
}

inline Srgb darker(Srgb c) { return darker_by(c, g_design.shade); }

// Each channel v becomes nearest(v + (255 - v) * tint).
inline Srgb lighter(Srgb c) {
  double tint = g_design.tint;
  auto up = [tint](int v) { return static_cast<int>(std::lround(v + (255 - v) * tint)); };
  return {up(c.r), up(c.g), up(c.b)};
}

// The border of a shell whose style gives none: a much darker shade.
inline Srgb shell_border(Srgb c) { return darker_by(c, 0.22); }

}  // namespace xf
