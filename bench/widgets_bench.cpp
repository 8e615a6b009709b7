// A full redraw of the main window's ten widgets, as after every handled
// event, on a private Xvfb with warm caches: with the rounded design (cards)
// and without it (flat).
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "caches.h"
#include "card.h"
#include "main_window_setup.h"
#include "private_display.h"

namespace {

using Counters = std::array<int, 8>;

Counters cache_counters() {
  const xf::CacheCounts& c = xf::g_cache_counts;
  return {c.font_hits,   c.font_misses, c.text_hits,             c.text_misses,
          c.color_hits, c.color_misses, xf::g_card_counts.hits, xf::g_card_counts.misses};
}

// Per-iteration cache traffic, to show that a warm redraw only hits.
void report_caches(benchmark::State& state, const Counters& before) {
  const Counters now = cache_counters();
  const char* names[8] = {"font_hits",  "font_misses", "text_hits", "text_misses",
                          "color_hits", "color_misses", "card_hits", "card_misses"};
  for (int i = 0; i < 8; ++i)
    state.counters[names[i]] =
        benchmark::Counter(now[i] - before[i], benchmark::Counter::kAvgIterations);
}

MainWindow* g_main = nullptr;  // set by main before the benchmarks run

void BM_DrawAll(benchmark::State& state) {
  draw_all(*g_main);  // warm every cache
  XSync(g_main->display, False);
  const Counters before = cache_counters();
  for (auto _ : state) {
    draw_all(*g_main);
    XSync(g_main->display, False);  // count the server's work too
  }
  report_caches(state, before);
}
BENCHMARK(BM_DrawAll)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  XvfbServer server;
  Display* display = open_private_display(server, "widgets_bench");
  if (!display) return 1;
  // "--flat" measures without the rounded design; otherwise github-dark.
  const bool flat = argc > 1 && std::string(argv[1]) == "--flat";
  const ShownMainWindow shown = show_main_widgets(display, flat);
  g_main = shown.main.get();

  if (flat) --argc, ++argv;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
