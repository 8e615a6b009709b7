// Times the main window's full redraw (draw_all, which draws into the
// saved frame and copies it to the window), of the same frame and with the
// report's numbers changed, in the immediate render mode (every widget
// straight onto the window, as each Expose is answered there), the redraw
// of one widget (a button, as after a click), and the answer to a whole-window Expose from
// the retained frame, on the display this build's layer opens, and what each
// part of the redraw costs on its own. Each run ends with XSync, so the
// presentation counts. The same source runs natively and, built for
// Windows, under Wine on the same machine; bench/README.md compares the two.
// Prints figures, asserts nothing.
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
#include <string>
#include <vector>

#include "main_window_setup.h"
#include "render_mode.h"
#include "retained.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs `work` `runs` times, each followed by a round trip, and prints the
// median, lowest and highest time in milliseconds.
void time_it(Display* display, const char* what, int runs, const std::function<void()>& work) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point t0 = Clock::now();
    work();
    XSync(display, False);  // the server's (or GDI's) share counts too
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
  const ShownMainWindow shown = show_main_widgets(display, flat);
  MainWindow& m = *shown.main;
  // The first redraw fills the caches and the frame.
  draw_all(m);
  XSync(display, False);

  std::printf("%s design\n", flat ? "flat" : "rounded (github-dark)");
  time_it(display, "full redraw (draw_all)", runs, [&] { draw_all(m); });
  // As after each scan: the report's numbers change, the rest of the frame
  // is the one on the screen.
  const std::string shown_report = m.view.text;
  std::string other_report = shown_report;
  for (char& c : other_report)
    if (c >= '0' && c <= '9') c = static_cast<char>('0' + (c - '0' + 1) % 10);
  bool other = false;
  time_it(display, "full redraw, the report's numbers changed", runs, [&] {
    other = !other;
    m.view.set_text(other ? other_report : shown_report);
    draw_all(m);
  });
  m.view.set_text(shown_report);
  draw_all(m);
  XSync(display, False);
  xf::apply_render_options("immediate", false);
  time_it(display, "full redraw, immediate mode", runs, [&] { draw_all(m); });
  xf::apply_render_options("retained", false);
  draw_all(m);
  XSync(display, False);
  time_it(display, "one widget (button \"Scan processes\")", runs, [&] { m.scan_button.draw(m.scan_button.window); });
  time_it(display, "Expose answered from the retained frame", runs,
          [&] { xf::retained_present(display, m.window, 0, 0, 760, 560); });

  std::puts("parts of the redraw, each alone (each with the round trip of the first row):");
  const struct {
    const char* what;
    std::function<void()> draw;
  } parts[] = {
      {"  the round trip alone (XSync)", [] {}},
      {"  clear the window", [&] { XClearWindow(display, m.window); }},
      {"  label \"Top N:\"", [&] { m.top_label.draw(m.top_label.window); }},
      {"  hint label", [&] { m.hint_label.draw(m.hint_label.window); }},
      {"  entry", [&] { m.top_entry.draw(m.top_entry.window); }},
      {"  button \"Scan processes\"", [&] { m.scan_button.draw(m.scan_button.window); }},
      {"  button \"Run selftest\"", [&] { m.selftest_button.draw(m.selftest_button.window); }},
      {"  button \"Show example data\"", [&] { m.mock_button.draw(m.mock_button.window); }},
      {"  check box", [&] { m.trend_check.draw(m.trend_check.window); }},
      {"  status label", [&] { m.status_label.draw(m.status_label.window); }},
      {"  text view", [&] { m.view.draw(m.view.window); }},
      {"  summary label", [&] { m.summary_label.draw(m.summary_label.window); }},
      {"  present (XFlush)", [&] { XFlush(display); }},
      {"  the frame to the window", [&] { xf::retained_end(display, m.window, xf::g_retained.pixmap); }},
  };
  for (const auto& p : parts) time_it(display, p.what, runs, p.draw);
  XCloseDisplay(display);
  return 0;
}
