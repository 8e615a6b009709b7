// Cards: rendering in software (once per look) and the per-frame put of a
// cached button card on a private Xvfb. A put's own round trips (the
// geometry and the read-back) wait until the server has done the previous
// put, so a loop of puts times the server's work too, as a frame of many
// controls pays it.
#include <benchmark/benchmark.h>

#include "card.h"
#include "private_display.h"

namespace {

// The card a body of w x h gets with the built-in design tokens.
xf::CardSpec spec(int w, int h, int radius, double strength) {
  return xf::card_spec(w, h, radius, {40, 46, 54}, {21, 26, 32}, {230, 237, 243}, strength,
                       nullptr);
}

void BM_RenderCard(benchmark::State& state) {
  int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  // The painters' choices: a text area is a body (radius 18, half shadow),
  // a 34-pixel button a push button (radius 8, full shadow).
  xf::CardSpec s = h >= 90 ? spec(w, h, 18, 0.5) : spec(w, h, 8, 1.0);
  int bw = 0, bh = 0;
  for (auto _ : state) benchmark::DoNotOptimize(xf::render_card_rgba(s, bw, bh));
  state.counters["pixels"] = bw * bh;
}
BENCHMARK(BM_RenderCard)->Args({720, 360})->Args({160, 34})->Unit(benchmark::kMicrosecond);

// One Xvfb and one mapped 760 x 560 window for the whole run.
struct Screen {
  XvfbServer server;
  Display* display = nullptr;
  Window window = 0;

  Screen() {
    display = open_private_display(server, "card_bench");
    if (!display) return;
    int s = PVXDefaultScreen(display);
    window = XCreateSimpleWindow(display, PVXRootWindow(display, s), 0, 0, 760, 560, 0,
                                 PVXBlackPixel(display, s), 0x161B22);
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    XEvent ev;
    for (int i = 0; i < 100; ++i) {  // no window manager: the first Expose comes at once
      XNextEvent(display, &ev);
      if (ev.type == Expose) break;
    }
  }
  ~Screen() {
    if (display) XCloseDisplay(display);
  }
};

Screen& screen() {
  static Screen s;
  return s;
}

void BM_DrawCachedButtonCard(benchmark::State& state) {
  Screen& x = screen();
  if (!x.display) {
    state.SkipWithError("no X server");
    return;
  }
  GC gc = PVXDefaultGC(x.display, PVXDefaultScreen(x.display));
  const Srgb top{40, 46, 54}, bottom{21, 26, 32}, ring{230, 237, 243};
  // The "Scan processes" button; the first put renders and caches the card.
  xf::draw_card(x.display, x.window, gc, 20, 82, 180, 116, 8, top, bottom, ring, 1.0, nullptr);
  int hits = xf::g_card_counts.hits;
  for (auto _ : state)
    xf::draw_card(x.display, x.window, gc, 20, 82, 180, 116, 8, top, bottom, ring, 1.0, nullptr);
  XSync(x.display, False);
  if (xf::g_card_counts.hits - hits != static_cast<int>(state.iterations()))
    state.SkipWithError("the card was not served from the cache");
}
BENCHMARK(BM_DrawCachedButtonCard)->Unit(benchmark::kMicrosecond);

// The floor under that figure: the read-back and put of the button card's
// area (208 x 82 with its margin), without the geometry query and the blend.
void BM_ReadBackAndPutFloor(benchmark::State& state) {
  Screen& x = screen();
  if (!x.display) {
    state.SkipWithError("no X server");
    return;
  }
  int s = PVXDefaultScreen(x.display);
  GC gc = PVXDefaultGC(x.display, s);
  for (auto _ : state) {
    XImage* under = XGetImage(x.display, x.window, 0, 58, 208, 82, AllPlanes, ZPixmap);
    if (under) XPutImage(x.display, x.window, gc, under, 0, 0, 0, 58, 208, 82);
    if (under) XDestroyImage(under);
  }
  XSync(x.display, False);
}
BENCHMARK(BM_ReadBackAndPutFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
