// The leak panel's parts without a display: the history of the window's
// scans, the rates and legends it gives, the chart's range and the
// coverage of its lines.
#include <gtest/gtest.h>

#include <string>

#include "leak_history.h"
#include "line_chart.h"
#include "proc_fixture.h"
#include "smooth_line.h"

namespace {

// snprintf cuts a name longer than comm and still ends it with a zero byte, so any literal will
// do.
Proc proc(int pid, const char* comm, int fds) {
  Proc p;
  p.pid = pid;
  p.fds = fds;
  std::snprintf(p.comm, sizeof p.comm, "%s", comm);
  return p;
}

// Process 10 is in every scan, process 20 only in scans 0 to 2. The loop runs five scans past
// kChartScans, so scans 0 to 4 must drop out of the history, and with them all that was known of
// process 20.
TEST(LeakHistory, KeepsTheLastScansOfEachProcessAndForgetsTheGone) {
  LeakHistory h;
  for (int scan = 0; scan < kChartScans + 5; ++scan) {
    LeakSample s;
    s.top.push_back(proc(10, "grower", 100 + scan));
    if (scan < 3) s.top.push_back(proc(20, "brief", 50));
    record_scan(h, s, scan * 2.0);
  }
  ASSERT_EQ(h.by_pid.count(20), 0u) << "a process seen only long ago is kept";
  const LeakTrack& t = h.by_pid.at(10);
  ASSERT_EQ(t.counts.size(), static_cast<size_t>(kChartScans));
  // The last scan is number kChartScans + 4, so the kept ones begin at 5: the first count is 100 +
  // 5, and the scan number stored beside it is 5.
  EXPECT_EQ(t.counts.front(), 105);
  EXPECT_EQ(t.counts.back(), 100 + kChartScans + 4);
  EXPECT_EQ(t.scans.front(), 5);
}

TEST(LeakHistory, RatesPerMinuteAndLegends) {
  struct Case {
    std::vector<long> counts;
    std::vector<double> seconds;
    int limit;
    std::string legend;
  } cases[] = {
      {{100}, {0}, 1024, "grower               10    100 - -"},
      {{100, 130}, {0, 30}, 0, "grower               10    130 +60.0/min -"},  // no limit
      {{100, 130}, {0, 30}, 250, "grower               10    130 +60.0/min 2m"},  // 120 left at 1/s
      {{100, 90, 80}, {0, 60, 120}, 1024, "grower               10     80 -10.0/min -"},
      {{100, 130}, {5, 5}, 1024, "grower               10    130 - -"},  // no time between
  };
  for (const Case& c : cases) {
    LeakTrack t;
    t.name = "grower";
    t.counts = c.counts;
    t.seconds = c.seconds;
    t.limit = c.limit;
    // The scan numbers are all 0 here, yet rates are expected: they come from seconds and counts.
    // Three counts falling by 20 in 120 seconds give -10.0/min, and a falling count gets no time
    // to its limit.
    t.scans.assign(c.counts.size(), 0);
    EXPECT_EQ(legend_line(10, t), c.legend);
  }
  LeakTrack hostile;
  hostile.name = "q\x1b[31mred\x07";
  hostile.counts = {3};
  hostile.seconds = {0};
  // The whole colour sequence vanishes, while the lone BEL becomes "?". Nine characters are
  // compared: the five of "qred?" and four blanks of padding.
  EXPECT_EQ(legend_line(1, hostile).substr(0, 9), "qred?    ");
}

TEST(LeakSample, TopFiveWithNamesLimitsAndTheTopKinds) {
  std::vector<FixtureProc> procs;
  for (int i = 0; i < 8; ++i) procs.push_back({100 + i, "p" + std::to_string(i), 10 + i, 2048});
  const ProcFixture table(procs);
  const LeakSample s = take_leak_sample(table.root().c_str());
  // Eight processes hold 10 to 17 descriptors, so the five largest are 107 down to 103. The size
  // is asserted first because the lines below index into top.
  ASSERT_EQ(s.top.size(), kChartProcesses);
  EXPECT_EQ(s.top[0].pid, 107);
  EXPECT_EQ(std::string(s.top[0].comm), "p7");
  EXPECT_EQ(s.top[0].limit, 2048);
  EXPECT_EQ(s.top[4].pid, 103);
  EXPECT_EQ(s.top_kinds.rfind("types: ", 0), 0u) << s.top_kinds;
  EXPECT_TRUE(take_leak_sample((table.root() + "/none").c_str()).top.empty());
}

TEST(LineChart, TopOfThePlotIsAQuarterAboveRoundedAtItsSecondDigit) {
  PvLineChart chart(nullptr, 0, nullptr, nullptr, 0, 0, 100, 100);
  const std::pair<long, long> cases[] = {{0, 10},      {5, 10},    {12, 20},       {160, 200},
                                         {1050, 1400}, {400, 500}, {99999, 130000}};
  for (const auto& [most, top] : cases) {
    // 1050 and a quarter is 1312, which goes up to the next hundred, 1400. The step is never below
    // 10 in these cases: 12 gives 15 and then 20, and 0 still gives 10, so the plot has a height.
    chart.series = {{{0, 0, 0}, {{0, most}}, ""}};
    EXPECT_EQ(chart.top_value(), top) << most;
  }
}

// A line 2 wide covers every pixel within its band fully and fades at the
// edges; its pixels mirror across its axis.
TEST(SmoothLine, CoverageIsFullInsideFadedAtTheEdgesAndSymmetric) {
  const auto levels = xf::polyline_coverage({{2.5, 5.5}, {12.5, 5.5}}, 2.0, 8);
  // The index into levels is the coverage in eighths, and a pixel listed at no level counts as 0.
  // Pixel (7, 4) has its centre at 4.5, one from the axis at 5.5 and so right on the edge of the
  // line: 4 of 8.
  auto level_of = [&](int x, int y) {
    for (size_t l = 0; l < levels.size(); ++l)
      for (const XPoint& p : levels[l])
        if (p.x == x && p.y == y) return static_cast<int>(l);
    return 0;
  };
  EXPECT_EQ(level_of(7, 5), 8);
  EXPECT_EQ(level_of(7, 4), 4);  // half a pixel beyond the band's edge, half covered
  EXPECT_EQ(level_of(7, 6), 4);
  EXPECT_EQ(level_of(7, 3), 0);
  EXPECT_EQ(level_of(1, 5), 4);  // round ends, alike
  EXPECT_EQ(level_of(13, 5), 4);
  EXPECT_EQ(level_of(7, 2), 0);
}

}  // namespace
