// The main window's widgets laid out on a mapped window of their own, showing
// the frame the program shows at launch, for programs that time redraws
// without the program's event loop (a benchmark natively, a timing run under
// Wine).
#pragma once

#include <memory>

#include "actions.h"
#include "caches.h"
#include "design.h"
#include "main_window.h"
#include "styles.h"
#include "themes.h"

// `flat`: without the rounded design, as with no theme; otherwise the
// github-dark theme, whose controls are cards. Returns the style manager
// the widgets draw with; it must outlive them.
inline std::unique_ptr<SStyle_Manager> show_main_widgets(Display* display, bool flat) {
  if (!flat) g_theme = pv_find_theme("github-dark");
  pv_apply_design(g_theme);
  const int screen = PVXDefaultScreen(display);
  g_display = display;
  // The background the program's window gets (app/window.cpp): the theme's,
  // or white without one. Every redraw starts by clearing to it.
  const unsigned long background =
      g_theme ? xf::alloc_color_cached(display, screen, g_theme->bg.r, g_theme->bg.g, g_theme->bg.b)
              : PVXWhitePixel(display, screen);
  g_window = XCreateSimpleWindow(display, PVXRootWindow(display, screen), 20, 20, 760, 560, 1,
                                 PVXBlackPixel(display, screen), background);
  XSelectInput(display, g_window, ExposureMask);
  XMapWindow(display, g_window);
  XEvent ev;
  do XNextEvent(display, &ev);  // drawing before the first Expose may be lost
  while (ev.type != Expose);
  g_gc = PVXDefaultGC(display, screen);
  auto styles = std::make_unique<SStyle_Manager>(display, g_window, screen, g_gc);
  g_styles = styles.get();
  add_main_styles(*styles);
  create_main_widgets();
  // The example data, status and summary as gui_main shows them at launch;
  // like the program, this prints the report on standard output.
  show_mock("mock data (launch)");
  return styles;
}
