// The drawing caches on a private Xvfb, with caching on and off: what a
// full redraw saves by asking the caches instead of the server.
#include <benchmark/benchmark.h>

#include <string>

#include "caches.h"
#include "styles.h"
#include "private_display.h"

namespace {

Display* g_bench_display = nullptr;
XFontStruct* g_bench_font = nullptr;

// Requests sent to the server per iteration: 0 means no round trip.
void count_requests(benchmark::State& state, unsigned long first) {
  state.counters["requests/iter"] = benchmark::Counter(
      static_cast<double>(XNextRequest(g_bench_display) - first), benchmark::Counter::kAvgIterations);
}

void BM_TextWidth(benchmark::State& state) {
  xf::g_no_cache = static_cast<int>(state.range(0));
  xf::text_width_cached(g_bench_font, "Scan processes");
  unsigned long first = XNextRequest(g_bench_display);
  for (auto _ : state) benchmark::DoNotOptimize(xf::text_width_cached(g_bench_font, "Scan processes"));
  count_requests(state, first);
}

void BM_AllocColor(benchmark::State& state) {
  xf::g_no_cache = static_cast<int>(state.range(0));
  xf::alloc_color_cached(g_bench_display, 0, 22, 27, 34);
  unsigned long first = XNextRequest(g_bench_display);
  for (auto _ : state) benchmark::DoNotOptimize(xf::alloc_color_cached(g_bench_display, 0, 22, 27, 34));
  count_requests(state, first);
}

void BM_FitText(benchmark::State& state) {
  xf::g_no_cache = static_cast<int>(state.range(0));
  SStyle style;
  style.font = g_bench_font;
  const std::string hint = "Most open file descriptors; trend compares with the last check.";
  xf::fit_text(style, hint, 200);
  unsigned long first = XNextRequest(g_bench_display);
  for (auto _ : state) benchmark::DoNotOptimize(xf::fit_text(style, hint, 200));
  count_requests(state, first);
}

// What one redraw of an entry holding n characters measures: every prefix
// of its text. The floor asks XTextWidth for the same prefixes directly;
// key_bytes is what the width map holds afterwards.
void BM_EntryPrefixes(benchmark::State& state) {
  xf::g_no_cache = 0;
  xf::g_text_widths = {};
  const std::string text(static_cast<size_t>(state.range(0)), 'M');
  for (auto _ : state)
    for (size_t n = 1; n <= text.size(); ++n)
      benchmark::DoNotOptimize(xf::text_width_cached(g_bench_font, text.substr(0, n)));
  state.counters["key_bytes"] = static_cast<double>(xf::g_text_widths.key_bytes);
}

void BM_EntryPrefixesFloor(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)), 'M');
  for (auto _ : state)
    for (size_t n = 1; n <= text.size(); ++n)
      benchmark::DoNotOptimize(
          XTextWidth(g_bench_font, text.substr(0, n).data(), static_cast<int>(n)));
}

BENCHMARK(BM_EntryPrefixes)->ArgName("chars")->Arg(100)->Arg(400)->Arg(1600);
BENCHMARK(BM_EntryPrefixesFloor)->ArgName("chars")->Arg(100)->Arg(400)->Arg(1600);

// Argument 0: caches on; 1: caches off (as with PEVRA_NO_CACHE=1).
BENCHMARK(BM_TextWidth)->ArgName("no_cache")->Arg(0)->Arg(1);
BENCHMARK(BM_AllocColor)->ArgName("no_cache")->Arg(0)->Arg(1);
BENCHMARK(BM_FitText)->ArgName("no_cache")->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  XvfbServer server;
  g_bench_display = open_private_display(server, "drawing_bench");
  if (!g_bench_display) return 1;
  g_bench_font = XLoadQueryFont(g_bench_display, "-misc-fixed-medium-r-normal--13-*");
  if (!g_bench_font) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  XCloseDisplay(g_bench_display);
  return 0;
}
