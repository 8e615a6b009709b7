// The leak panel of a window wider than the fixed layout: the watch box
// that scans by itself, and the chart of the top processes over the
// window's scans of a process table whose counts change.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "session.h"
#include "themes.h"

namespace window {
namespace {

// A 1000 x 700 window: the panel from x 760 to 980, its chart from y 52 to
// 654 with the plot above a legend of five rows.
const std::vector<std::string> kWide = {"--geometry", "1000x700"};
const Point kWatchBox{771, 28};
const Area kWatchArea{"watch box", {760, 12, 200, 32}};
const Rect kPlot{761, 53, 218, 514};
const Area kChartArea{"chart", {760, 52, 220, 602}};
// The first line's colour without a theme, at full coverage.
constexpr uint32_t kFirstLine = 0x1f77b4;

const FixtureProc kGrower{7101, "grower", 200, 450};  // its limit in the plot at last
const FixtureProc kSteady{7102, "steady", 150};

Launch wide() {
  Launch l;
  l.geometry = {20, 20, 1000, 700, 1};
  l.like_default = true;
  l.panel = true;
  return l;
}

// The top of the first line at its left and its right end: the line rises
// when the right end is higher up.
void expect_first_line_rises(const Frame& f) {
  int left_x = -1, left_y = 0, right_x = -1, right_y = 0;
  for (int x = kPlot.x; x < kPlot.x + kPlot.width; ++x)
    for (int y = kPlot.y; y < kPlot.y + kPlot.height; ++y) {
      if (f.at(x, y) != kFirstLine) continue;
      if (left_x < 0) left_x = x, left_y = y;
      if (x > right_x) right_x = x, right_y = y;
      break;
    }
  ASSERT_GE(left_x, 0) << "no pixel of the first line in the plot";
  EXPECT_LT(left_x, right_x) << "the first line is no line";
  EXPECT_LT(right_y, left_y) << "the first line falls from " << left_x << "," << left_y << " to "
                             << right_x << "," << right_y;
}

// Three scans while the first process grows.
std::vector<Step> growing_scans() {
  return {
      key({"F5"}).prints(like_console({"--logic", "run"})).changes({kChartArea}),
      set_fds(kGrower.pid, 300).keeps({kWholeArea}),
      key({"F5"}).prints(like_console({"--logic", "run"})).changes({kChartArea}),
      set_fds(kGrower.pid, 400),
      key({"F5"})
          .prints(like_console({"--logic", "run"}))
          .changes({kChartArea})
          .shows(expect_first_line_rises),
      close_window().exits(0),
  };
}

Case growing_case(Launch launch) {
  return Case("a_growing_process_rises", kWide, {}, launch, growing_scans())
      .with_decoy(kGrower)
      .with_decoy(kSteady);
}

// A themed chart draws its first line in the theme's accent.
Case themed_chart(const char* id) {
  Launch l = themed(id);
  l.geometry = wide().geometry;
  const PvRgb a = pv_find_theme(id)->accent;
  const uint32_t accent = static_cast<uint32_t>(a.r << 16 | a.g << 8 | a.b);
  auto has_accent = [accent](const Frame& f) {
    long n = 0;
    for (int y = kPlot.y; y < kPlot.y + kPlot.height; ++y)
      for (int x = kPlot.x; x < kPlot.x + kPlot.width; ++x) n += f.at(x, y) == accent;
    EXPECT_GT(n, 0) << "no pixel of the theme's accent in the plot";
  };
  return Case(std::string("themed_chart_") + id, {"--theme", id, "--geometry", "1000x700"}, {}, l,
              {
                  key({"F5"}).prints(like_console({"--logic", "run"})).shows(has_accent),
                  close_window().exits(0),
              })
      .with_decoy(kGrower);
}

std::vector<Case> cases() {
  return {
      growing_case(wide()),
      // The panel follows the window's size: it shows once there is room and
      // goes again with it.
      Case("resizing_shows_and_hides_the_panel", {}, {}, {},
           {
               key({"F5"}).prints(like_console({"--logic", "run"})),
               set_fds(kGrower.pid, 300),
               key({"F5"}).prints(like_console({"--logic", "run"})),
               resize(1000, 700).shows(expect_first_line_rises),
               resize(760, 560).shows_step(2, {kWholeArea}),
               close_window().exits(0),
           })
          .with_decoy(kGrower),
      themed_chart("nord"),
      themed_chart("github-light"),
      Case("watch_box_scans_by_itself", kWide, {}, wide(),
           {
               click("Watch every 2 s", kWatchBox).changes({kWatchArea}).keeps({kViewArea}),
               wait_for("two scans of its own")
                   .prints(times(2, like_console({"--logic", "run"})))
                   .changes({kViewArea, kChartArea}),
               close_window().exits(0),
           }),
      // Wheel notches over the report scroll it; over the panel they do
      // nothing.
      Case(
          "wheel_scrolls_the_view", kWide, {}, wide(),
          {
              click("the Top N entry", kEntryField).changes({kEntryArea}),
              enter("30").prints(like_console({"--logic", "run", "-n", "30"})).changes({kViewArea}),
              wheel("the report", kInView, true).changes({kViewArea}),
              wheel("the chart", {870, 300}, true).keeps({kWholeArea}),
              wheel("the report", kInView, false).shows_step(1, {kViewArea}),
              close_window().exits(0),
          }),
  };
}

class PanelCase : public ::testing::TestWithParam<Case> {};

TEST_P(PanelCase, Run) { window::Run(GetParam()).run_all(); }

INSTANTIATE_TEST_SUITE_P(Window, PanelCase, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return test_name(info.param.name);
                         });

// Wine's window draws the chart as the native one does, line for line;
// the texts (its top value and the legend) are the fonts' and stay out.
TEST(PanelLook, WineDrawsTheNativeChart) {
  const char* native = std::getenv("QUORVEL_NATIVE_BIN");
  if (!under_runner() || !native || !*native)
    GTEST_SKIP() << "needs quorvel.exe through Wine (QUORVEL_BIN, QUORVEL_RUNNER) and the native "
                    "build (QUORVEL_NATIVE_BIN)";
  // Not compared with a default window, which the first run would make
  // with the native build.
  Launch plain = wide();
  plain.like_default = false;
  const Case c = growing_case(plain);
  std::vector<Frame> by_native;
  {
    SCOPED_TRACE("the native build");
    NativeProgram program(native);
    by_native = frames_of(c);
  }
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const std::vector<Frame> by_wine = frames_of(c);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_EQ(by_native.size(), by_wine.size());
  const Rect top_value{kPlot.x + 5, kPlot.y + 5, 40, 14};
  for (size_t i = 0; i + 1 < by_native.size(); ++i) {
    const Frame &a = by_native[i], &b = by_wine[i];
    long differ = 0;
    std::string first;
    for (int y = kPlot.y; y < kPlot.y + kPlot.height; ++y)
      for (int x = kPlot.x; x < kPlot.x + kPlot.width; ++x) {
        const bool text = x >= top_value.x && x < top_value.x + top_value.width &&
                          y >= top_value.y && y < top_value.y + top_value.height;
        if (text || a.at(x, y) == b.at(x, y)) continue;
        if (++differ <= 8) {
          char at[64];
          std::snprintf(at, sizeof at, "\n  %d,%d: native #%06x, Wine #%06x", x, y, a.at(x, y),
                        b.at(x, y));
          first += at;
        }
      }
    EXPECT_EQ(differ, 0) << "pixels of the plot that differ in frame " << i
                         << "; the first:" << first;
  }
}

}  // namespace
}  // namespace window
