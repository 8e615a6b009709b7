// The main window's widgets laid out on a mapped window of their own, showing
// the frame the program shows at launch, for programs that time redraws
// without the program's event loop (a benchmark natively, a timing run under
// Wine).
#pragma once

#include <memory>

#include "design.h"
#include "main_window.h"
#include "styles.h"
#include "themes.h"

struct ShownMainWindow {
  std::unique_ptr<SStyle_Manager> styles;  // what the widgets draw with
  std::unique_ptr<MainWindow> main;
};

// `flat`: without the rounded design, as with no theme; otherwise the
// github-dark theme, whose controls are cards.
inline ShownMainWindow show_main_widgets(Display* display, bool flat) {
  if (!flat) g_theme = pv_find_theme("github-dark");
  pv_apply_design(g_theme);
  const int screen = PVXDefaultScreen(display);
  const unsigned long background = main_background(display, screen);
  const Window window =
      XCreateSimpleWindow(display, PVXRootWindow(display, screen), 20, 20, 760, 560, 1,
                          PVXBlackPixel(display, screen), background);
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  XEvent ev;
  do XNextEvent(display, &ev);  // drawing before the first Expose may be lost
  while (ev.type != Expose);
  GC gc = PVXDefaultGC(display, screen);
  ShownMainWindow shown;
  shown.styles = std::make_unique<SStyle_Manager>(display, window, screen, gc);
  add_main_styles(*shown.styles);
  shown.main = std::make_unique<MainWindow>(
      make_main_window(display, window, gc, shown.styles.get(), background));
  // The example data, status and summary as gui_main shows them at launch;
  // like the program, this prints the report on standard output.
  show(*shown.main, show_mock("mock data (launch)"));
  return shown;
}
