// A full redraw of the main window's ten widgets, as after every handled
// event, on a private Xvfb with warm caches: with the rounded design (cards)
// and without it (flat).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "caches.h"
#include "card.h"
#include "design.h"
#include "main_window.h"
#include "quorvel.h"
#include "themes.h"
#include "xvfb_server.h"

namespace {

// Per-iteration cache traffic, to show that a warm redraw only hits.
void report_caches(benchmark::State& state, const int (&before)[8]) {
  const int now[8] = {xf::font_cache_hits(),  xf::font_cache_misses(), xf::text_cache_hits(),
                      xf::text_cache_misses(), xf::color_cache_hits(), xf::color_cache_misses(),
                      xf::cache_hits(),        xf::cache_misses()};
  const char* names[8] = {"font_hits",  "font_misses", "text_hits", "text_misses",
                          "color_hits", "color_misses", "card_hits", "card_misses"};
  for (int i = 0; i < 8; ++i)
    state.counters[names[i]] =
        benchmark::Counter(now[i] - before[i], benchmark::Counter::kAvgIterations);
}

void BM_DrawAll(benchmark::State& state) {
  draw_all();  // warm every cache
  XSync(g_display, False);
  const int before[8] = {xf::font_cache_hits(),  xf::font_cache_misses(), xf::text_cache_hits(),
                         xf::text_cache_misses(), xf::color_cache_hits(), xf::color_cache_misses(),
                         xf::cache_hits(),        xf::cache_misses()};
  for (auto _ : state) {
    draw_all();
    XSync(g_display, False);  // count the server's work too
  }
  report_caches(state, before);
}
BENCHMARK(BM_DrawAll)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  XvfbServer server;
  std::string error;
  if (!server.start(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // "--flat" measures without the rounded design; otherwise github-dark.
  bool flat = argc > 1 && std::string(argv[1]) == "--flat";
  if (!flat) pv_theme_active_ref() = g_theme = pv_find_theme("github-dark");
  pv_apply_design(g_theme);

  g_display = XOpenDisplay(server.name().c_str());
  if (!g_display) return 1;
  const int screen = PVXDefaultScreen(g_display);
  g_window = XCreateSimpleWindow(g_display, PVXRootWindow(g_display, screen), 20, 20, 760, 560, 1,
                                 PVXBlackPixel(g_display, screen), PVXWhitePixel(g_display, screen));
  XSelectInput(g_display, g_window, ExposureMask);
  XMapWindow(g_display, g_window);
  XEvent ev;
  do XNextEvent(g_display, &ev);
  while (ev.type != Expose);
  g_gc = PVXDefaultGC(g_display, screen);
  SStyle_Manager styles(g_display, g_window, screen, g_gc);
  g_styles = &styles;
  add_main_styles(styles);
  create_main_widgets();
  g_view->set_text(mock_result().out);

  if (flat) --argc, ++argv;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
