// Times the main window's full redraw (draw_all, which ends with the
// retained capture), the redraw of one widget (a button, as after a click),
// and the answer to a whole-window Expose from the retained frame, on the
// display this build's layer opens, and what each part of the redraw costs
// on its own. Each run ends with XSync, so the presentation counts. The same
// source runs natively and, built for Windows, under Wine on the same
// machine; bench/README.md compares the two. Prints figures, asserts
// nothing.
//
//   redraw_timing [--flat] [runs]
//
// --flat measures without the rounded design; otherwise the github-dark
// theme, whose controls are cards. Caches are warm before the clock starts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "main_window_setup.h"
#include "retained.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs `work` `runs` times, each followed by a round trip, and prints the
// median, lowest and highest time in milliseconds.
void time_it(const char* what, int runs, const std::function<void()>& work) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point t0 = Clock::now();
    work();
    XSync(g_display, False);  // the server's (or GDI's) share counts too
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-44s median %8.3f ms  min %8.3f  max %8.3f  (%d runs)\n", what, ms[ms.size() / 2],
              ms.front(), ms.back(), runs);
}

}  // namespace

int main(int argc, char** argv) {
  const bool flat = argc > 1 && std::strcmp(argv[1], "--flat") == 0;
  const int runs = std::max(1, argc > 1 + flat ? std::atoi(argv[1 + flat]) : 200);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("redraw_timing: cannot open display\n", stderr);
    return 1;
  }
  const auto styles = show_main_widgets(display, flat);
  // An Expose arms the retained frame; the first redraw fills the caches
  // and captures the frame.
  xf::retained_present(g_display, g_window, 0, 0, 760, 560);
  draw_all();
  XSync(g_display, False);

  std::printf("%s design\n", flat ? "flat" : "rounded (github-dark)");
  time_it("full redraw (draw_all)", runs, draw_all);
  time_it("one widget (button \"Scan processes\")", runs, [] { g_scan_button->draw(); });
  time_it("Expose answered from the retained frame", runs,
          [] { xf::retained_present(g_display, g_window, 0, 0, 760, 560); });

  std::puts("parts of the redraw, each alone (each with the round trip of the first row):");
  const struct {
    const char* what;
    std::function<void()> draw;
  } parts[] = {
      {"  the round trip alone (XSync)", [] {}},
      {"  clear the window", [] { XClearWindow(g_display, g_window); }},
      {"  label \"Top N:\"", [] { g_top_label->draw(); }},
      {"  hint label", [] { g_hint_label->draw(); }},
      {"  entry", [] { g_top_entry->draw(); }},
      {"  button \"Scan processes\"", [] { g_scan_button->draw(); }},
      {"  button \"Run selftest\"", [] { g_selftest_button->draw(); }},
      {"  button \"Show example data\"", [] { g_mock_button->draw(); }},
      {"  check box", [] { g_trend_check->draw(); }},
      {"  status label", [] { g_status_label->draw(); }},
      {"  text view", [] { g_view->draw(); }},
      {"  summary label", [] { g_summary_label->draw(); }},
      {"  present (XFlush)", [] { XFlush(g_display); }},
      {"  retained capture", [] { xf::retained_capture(g_display, g_window); }},
  };
  for (const auto& p : parts) time_it(p.what, runs, p.draw);
  XCloseDisplay(g_display);
  return 0;
}
