// The toolkit's colour themes: a constant catalogue of twelve rows and the
// process-wide pointer to the one in use.
#pragma once

#include <cstddef>
#include <cstdint>

struct PvRgb {
  uint8_t r, g, b;
};

struct PvTheme {
  const char* id;  // "--theme" / PEVRA_THEME name, matched exactly
  const char* name;
  const char* description;
  bool dark;
  PvRgb bg;
  PvRgb fg;
  PvRgb surface;
  PvRgb accent;
  PvRgb selection;
  PvRgb border;
  PvRgb muted;
  PvRgb success;
  PvRgb warning;
  PvRgb danger;
  PvRgb palette[8];  // blue, green, yellow, red, purple, cyan, orange, free
};

constexpr size_t kPvThemeCount = 12;
extern const PvTheme kPvThemes[kPvThemeCount];

// The row of kPvThemes whose id is exactly `id`, or null.
const PvTheme* pv_find_theme(const char* id);

// The theme in use (null: none chosen). Written once by main after a
// successful parse; the design tokens, the window and the widgets read it.
extern const PvTheme* g_theme;
