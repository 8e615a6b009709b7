/*
 * Builds named styles and hands out copies of them. Adding a style resolves its colours and font
 * through the caches and stores it only if a font was found.
 */
#include "styles.h"

#include <cstdio>

#include "caches.h"

void SStyle_Manager::add_style_ex(std::string name, Srgb bg, Srgb active, Srgb border, Srgb fg,
                                  int corner_radius, int border_width, std::string font_name) {
  SStyle s;
  s.bg_pixel = xf::alloc_color_cached(display, screen, bg.r, bg.g, bg.b);
  s.active_pixel = xf::alloc_color_cached(display, screen, active.r, active.g, active.b);
  s.border_pixel = xf::alloc_color_cached(display, screen, border.r, border.g, border.b);
  s.fg_pixel = xf::alloc_color_cached(display, screen, fg.r, fg.g, fg.b);
  s.bg_rgb = bg;
  s.active_rgb = active;
  s.border_rgb = border;
  s.fg_rgb = fg;
  s.polished = true;
  s.corner_radius = corner_radius;
  s.border_width = border_width;
  s.name = std::move(name);

  for (const char* candidate : {font_name.c_str(), "fixed", "helvetica"}) {
    s.font = xf::load_font_cached(display, candidate);
    if (s.font) break;
  }
  if (!s.font) {
    // With an empty font_name the separator is dropped too, so the message names just the two
    // fallbacks.
    std::printf("Failed to load any font (tried: %s%sfixed, helvetica)\n", font_name.c_str(),
                font_name.empty() ? "" : ", ");
    return;
  }
  styles.push_back(std::move(s));
}

SStyle SStyle_Manager::resolve(const std::string& name) {
  if (!name.empty())
    for (const SStyle& s : styles)
      if (s.name == name) return s;
  if (styles.empty()) return SStyle{};
  // An index outside the list is reset for later calls as well: with two styles, current = 2
  // becomes 0 and stays 0.
  if (current < 0 || current >= static_cast<int>(styles.size())) current = 0;
  return styles[current];
}
