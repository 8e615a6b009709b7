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

// The active theme; null until the option parser accepts one.
const PvTheme*& pv_theme_active_ref();

// The application's copy of the chosen theme (null: none), taken by main
// right after a successful parse; widgets read it at construction.
extern const PvTheme* g_theme;
