// The window as a user meets it: one table of cases, each a command line
// and environment, what the launch must look like, and a list of user
// steps (clicks, typing, covering, resizing, closing, signals) with what
// must follow each one: the program's standard output and error, whether it
// still runs or how it ended, which parts of its window change or stay, and
// the files it writes. Outputs of live scans are compared with what the
// console prints for the same arguments.
#include <gtest/gtest.h>

#include <signal.h>

#include "session.h"

namespace window {
namespace {

const char* const kBadTop = "quorvel: GUI top must be between 0 and 100 (empty = 10)\n";
// Wine turns SIGINT into the console's Ctrl+C, which reaches the C runtime's
// handler; SIGTERM ends a Windows process without running any handler.
const char* const kNoTermUnderWine =
    "under Wine SIGTERM ends the process without running any handler";

Launch sized(Geometry g) {
  Launch l;
  l.geometry = g;
  l.like_default = true;
  return l;
}

Launch with_panel(Launch l) {
  l.panel = true;
  return l;
}

Launch refused(int code, std::string err) {
  Launch l;
  l.window = false;
  l.exit = code;
  l.out = nothing();
  l.err = exactly(std::move(err));
  return l;
}

const Text kMockReport = same_as_console({"--logic", "mock"});

const FixtureProc kPlainDecoy{7001, "win-decoy", 500, 1000};
// Processes at the top of the scan: one whose command name holds an escape
// sequence, a high byte and a bell, and one named with the very text the
// window must show for it.
const FixtureProc kHostileName{7002, "q\x1b[31mred\xe9\x07z", 100};
const FixtureProc kShownAs{7003, "q?[31mred??z", 100};

std::vector<Case> cases() {
  std::vector<Case> table = {
      Case("launch_default", {}, {}, {}, {close_window().exits(0)}),

      Case("geometry_cuts_the_widgets_off", {"--geometry", "400x300"}, {},
           sized({20, 20, 400, 300, 1}), {close_window().exits(0)}),

      // The test's screen is 1024 x 768.
      // Windows gives a full-screen window the whole monitor, without a frame.
      Case("fullscreen_ignores_geometry", {"--geometry", "400x300", "--fullscreen"}, {},
           with_panel(sized({0, 0, 1022, 766, 1})), {close_window().exits(0)})
          .through_wine_sized(1024, 768),

      Case("theme_from_environment", {}, {{"PEVRA_THEME", "nord"}}, themed("nord"),
           {close_window().exits(0)}),

      Case("theme_option_beats_environment", {"--theme=dracula"}, {{"PEVRA_THEME", "nord"}},
           themed("dracula"), {close_window().exits(0)}),

      // The three buttons, then the same button twice: an identical redraw.
      Case("buttons", {}, {}, {},
           {
               click("Scan processes", kScanButton)
                   .prints(like_console({"--logic", "run"}))
                   .changes({kStatusArea, kViewArea, kSummaryArea}),
               click("Run selftest", kSelftestButton)
                   .prints(like_console({"--logic", "selftest"}))
                   .changes({kStatusArea, kViewArea, kSummaryArea}),
               click("Show example data", kMockButton)
                   .prints(kMockReport)
                   .changes({kStatusArea})
                   .shows_launch({kViewArea, kSummaryArea}),
               click("Show example data", kMockButton).prints(kMockReport).keeps({kWholeArea}),
               close_window().exits(0),
           }),

      // Top N: what is typed reaches the scanner as typed; 0 and a word give
      // the header alone; empty or blank means the default ten rows.
      Case(
          "top_entry", {}, {}, {},
          {
              click("the Top N entry", kEntryField)
                  .changes({kEntryArea})
                  .keeps({kStatusArea, kViewArea}),
              type("3").changes({kEntryArea}).keeps({kStatusArea, kViewArea}),
              key({"Return"})
                  .prints(like_console({"--logic", "run", "-n", "3"}))
                  .changes({kStatusArea, kViewArea, kSummaryArea}),
              enter("abc")
                  .prints(same_as_console({"--logic", "run", "-n", "abc"}))
                  .changes({kViewArea})
                  .keeps({kStatusArea}),
              enter("0")
                  .prints(same_as_console({"--logic", "run", "-n", "0"}))
                  .keeps({kStatusArea, kViewArea, kSummaryArea}),
              enter("05").prints(like_console({"--logic", "run", "-n", "5"})).changes({kViewArea}),
              enter(" 7 ").prints(like_console({"--logic", "run", "-n", "7"})).changes({kViewArea}),
              enter("").prints(like_console({"--logic", "run"})).changes({kViewArea}),
              enter("   ").prints(like_console({"--logic", "run"})),
              close_window().exits(0),
          }),

      // A drag in the entry selects, and typing replaces the selection.
      Case("top_entry_drag_selects", {}, {}, {},
           {
               click("the Top N entry", kEntryField).changes({kEntryArea}),
               type("12345").changes({kEntryArea}),
               drag("across the entry's text", kEntryField, {kEntry.x + 1, kEntryField.y})
                   .changes({kEntryArea}),
               type("9").changes({kEntryArea}),
               key({"Return"})
                   .prints(like_console({"--logic", "run", "-n", "9"}))
                   .changes({kStatusArea, kViewArea}),
               close_window().exits(0),
           }),

      // The report area scrolls by pages, and a new result shows from its top
      // with the caret at its start.
      Case(
          "view_pages_and_new_results_start_at_the_top", {}, {}, {},
          {
              click("the start of the report", kViewStart).changes({kViewArea}),
              click("the Top N entry", kEntryField).changes({kEntryArea}),
              enter("30").prints(like_console({"--logic", "run", "-n", "30"})).changes({kViewArea}),
              key({"Page_Down"}).changes({kViewArea}),
              key({"Page_Up"}).shows_step(2, {kViewArea}),
              key({"Page_Down"}).shows_step(3, {kViewArea}),
              click("Show example data", kMockButton)
                  .prints(kMockReport)
                  .shows_step(0, {kViewArea, kSummaryArea}),
              close_window().exits(0),
          }),

      // Out of range: the message on standard error and in the window, and
      // no scan (with the trend ticked a scan would write the trend cache).
      Case("top_entry_out_of_range", {}, {}, {},
           {
               click("Trend (growth)", kCheckBox).changes({kCheckArea}).trend_cache_exists(false),
               click("the Top N entry", kEntryField).changes({kEntryArea}),
               enter("101")
                   .complains(exactly(kBadTop))
                   .changes({kStatusArea, kViewArea, kSummaryArea})
                   .trend_cache_exists(false),
               enter("-1")
                   .complains(exactly(kBadTop))
                   .keeps({kStatusArea, kViewArea, kSummaryArea})
                   .trend_cache_exists(false),
               enter("4")
                   .prints(like_console({"--logic", "run", "--trend", "-n", "4"}))
                   .changes({kStatusArea, kViewArea, kSummaryArea})
                   .trend_cache_exists(true),
               close_window().exits(0),
           }),

      // Ticked, a scan compares with the previous one.
      Case("trend", {}, {}, {},
           {
               click("Trend (growth)", kCheckBox)
                   .changes({kCheckArea})
                   .keeps({kStatusArea, kViewArea}),
               click("Scan processes", kScanButton)
                   .prints(with_decoy_row(like_console({"--logic", "run", "--trend"}), "new"))
                   .changes({kStatusArea, kViewArea, kSummaryArea})
                   .trend_cache_exists(true),
               click("Scan processes", kScanButton)
                   .prints(with_decoy_row(like_console({"--logic", "run", "--trend"}), "="))
                   .changes({kViewArea})
                   .keeps({kStatusArea}),
               close_window().exits(0),
           })
          .with_decoy(kPlainDecoy),

      // The check box by mouse and keyboard: Space and Return toggle it, a
      // press released outside it does not, a release of another button
      // leaves it pressed, and the scan reads its state. (Steps without a
      // visible effect of their own are checked by the next one.)
      Case("check_box", {}, {}, {},
           {
               click("Trend (growth)", kCheckBox).changes({kCheckArea}),
               key({"space"}).changes({kCheckArea}),
               key({"Return"}).shows_step(0, {kWholeArea}),
               drag("from the check box into the view", kCheckBox, kInView),
               key({"space"}).shows_step(1, {kWholeArea}),
               key({"Return"}).shows_step(0, {kWholeArea}),
               press_other_button_between("Trend (growth)", kCheckBox).shows_step(1, {kWholeArea}),
               click("Trend (growth)", kCheckBox).shows_step(0, {kWholeArea}),
               click("Scan processes", kScanButton)
                   .prints(like_console({"--logic", "run", "--trend"}))
                   .changes({kStatusArea, kViewArea}),
               close_window().exits(0),
           }),

      // A command name chosen by a process's owner reaches the terminal with
      // its control bytes as "?", and the window as text that shows "?" for
      // every byte the font cannot show: its row looks like the row of a
      // process named with that very text, but for the PID.
      Case(
          "hostile_command_name", {}, {}, {},
          {
              click("Scan processes", kScanButton)
                  .prints(with_decoy_row(like_console({"--logic", "run"}), ""))
                  .changes({kStatusArea, kViewArea, kSummaryArea})
                  .draws_rows_alike(0, 1),
              click("Show example data", kMockButton).prints(kMockReport).shows_launch({kViewArea}),
              close_window().exits(0),
          })
          .with_decoy(kHostileName)
          .with_decoy(kShownAs),

      Case("logging_then_close", {"--logging", "logs/run.csv", "--interval", "1"}, {}, {},
           {
               wait_for_log({"logs/run.csv", 2, 100, false}),
               close_window().exits(0).logs({"logs/run.csv", 2, 100, true}),
           }),

      Case("interrupt_while_logging", {"--logging", "run.csv", "--interval", "30"}, {}, {},
           {
               click("Scan processes", kScanButton)
                   .prints(like_console({"--logic", "run"}))
                   .changes({kStatusArea})
                   .logs({"run.csv", 1, 1, false}),
               send_signal(SIGINT).exits(0).logs({"run.csv", 1, 1, true}),
           }),

      Case("terminate_while_logging", {"--logging", "run.csv", "--interval", "30"}, {}, {},
           {send_signal(SIGTERM).exits(0).logs({"run.csv", 1, 1, true})})
          .not_through_wine(kNoTermUnderWine),

      // Without the background services the signal keeps its default
      // effect: the process is killed, it does not exit.
      Case("terminate_without_services", {}, {}, {}, {send_signal(SIGTERM).exits(-1)}),

      Case("log_with_another_header_is_refused", {"--logging", "old.csv"}, {},
           refused(2,
                   "error: logging file old.csv exists with different header 'a,b,c', expected "
                   "'timestamp,app,event,allocated_fds'; refusing to append/truncate\n"),
           {wait_for_exit().exits(2).leaves_file("old.csv", "a,b,c\n1,2,3\n")})
          .with_file("old.csv", "a,b,c\n1,2,3\n"),

      Case("screenshot", {"--screenshot", "shots/w.png"}, {}, {},
           {wait_for_exit()
                .exits(0)
                .complains(exactly("screenshot written to shots/w.png\n"))
                .screenshot("shots/w.png")}),

      Case("screenshot_quiet_themed_with_log",
           {"--quiet", "--theme", "dracula", "--screenshot", "w.png", "--logging", "w.csv"}, {},
           themed("dracula"),
           {wait_for_exit().exits(0).screenshot("w.png").logs({"w.csv", 1, 1, true})}),
  };

  // An Expose repaints exactly what was there, and a resize leaves the
  // widgets in place, in every render mode.
  const std::vector<std::pair<std::string, std::vector<std::string>>> modes = {
      {"default", {}},
      {"immediate", {"--render-mode", "immediate"}},
      {"dirty", {"--render-mode=dirty"}},
      {"retained", {"--render-mode", "retained"}},
      {"prerender", {"--prerender"}},
  };
  for (const auto& [mode, args] : modes)
    table.push_back(
        Case("expose_and_resize_" + mode, args, {}, {},
             {
                 click("Show example data", kMockButton).prints(kMockReport).changes({kStatusArea}),
                 cover({100, 200, 300, 200}).keeps({kWholeArea}),
                 resize(500, 400).keeps({kWholeArea}),
                 resize(760, 560).shows_step(0, {kWholeArea}),
                 cover({0, 0, 760, 560}).keeps({kWholeArea}),
                 close_window().exits(0),
             }));
  // What the window draws while part of it is hidden shows there once it
  // is uncovered: a new result where the example data was, and back.
  const Rect kLowerPart{0, 150, 760, 410};  // the view and the summary
  for (const auto& [mode, args] : modes)
    table.push_back(Case("hidden_part_shows_the_new_result_" + mode, args, {}, {},
                         {
                             hide(kLowerPart).keeps({kStatusArea}),
                             click("Run selftest", kSelftestButton)
                                 .prints(like_console({"--logic", "selftest"}))
                                 .changes({kStatusArea}),
                             reveal().differs_from_launch({kViewArea, kSummaryArea}),
                             hide(kLowerPart),
                             click("Show example data", kMockButton)
                                 .prints(kMockReport)
                                 .changes({kStatusArea}),
                             reveal().shows_launch({kViewArea, kSummaryArea}),
                             close_window().exits(0),
                         }));
  table.push_back(Case("expose_immediate_from_environment", {},
                       {{"PEVRA_RENDER_MODE", "immediate"}}, {},
                       {cover({300, 100, 300, 300}).keeps({kWholeArea}), close_window().exits(0)}));

  for (const Theme& t : kThemes)
    table.push_back(Case(std::string("theme_") + t.id, {"--theme", t.id}, {}, themed(t.id),
                         {close_window().exits(0)}));
  return table;
}

class WindowCase : public ::testing::TestWithParam<Case> {};

TEST_P(WindowCase, Run) {
  const Case& c = GetParam();
  if (under_runner() && c.not_under_wine) GTEST_SKIP() << c.not_under_wine;
  window::Run(c).run_all();
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return test_name(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Window, WindowCase, ::testing::ValuesIn(cases()), case_name);

}  // namespace
}  // namespace window
