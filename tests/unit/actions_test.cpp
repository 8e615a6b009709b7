// The window's actions without a display: what reaches the view, the status
// and the summary, and what is made safe for the fixed font on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "actions.h"
#include "main_window.h"
#include "proc_fixture.h"
#include "report_text.h"
#include "temp_dir.h"

namespace {

// Checks the text that ends up in the window by calling the sanitizer, the summary cutter and the
// actions directly and comparing what they return with fixed strings. The actions hand back a
// Shown of view, status and summary, so no window is needed; one test passes such a triple on to a
// window built on null handles. The fixture points HOME at a directory of its own and captures
// both output streams, so that cache files and printed text can be checked too.
TEST(SanitizeDisplay, KeepsOnlyWhatTheFontCanShow) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain\ttext\n", "plain\ttext\n"},
      {"\x1b[1;31mred\x1b[0m", "red"},
      {"\x1b[12", ""},  // no final letter: the rest goes
      {"a\x1b" "b", "a?b"},
      {"\x1b", "?"},
      {"\xE2\x96\xB2 +5 \xE2\x96\xBC -2", "^ +5 v -2"},
      {"\xE2\x96\xB3", "???"},  // another triangle: one ? per byte
      {"\xE2\x96", "??"},
      {"caf\xC3\xA9", "caf??"},
      {"cr\r\n", "cr?\n"},
      {std::string("nul\0x", 5), "nul?x"},
      {"\x7f", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(sanitize_display(c.in), c.out) << ::testing::PrintToString(c.in);
}

TEST(SummaryLine, IsTheLastLineWithTextMadeSafeAndCut) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"first\nsecond line\n\n\n", "second line"},
      {"\n\n", ""},
      {"", ""},
      {"only", "only"},
      {std::string(200, 'x'), std::string(110, 'x')},
      {"\x1b[1mbold\x1b[0m", "bold"},
  };
  for (const Case& c : cases) EXPECT_EQ(summary_line(c.in), c.out) << ::testing::PrintToString(c.in);
}

// What reaches the widgets: the texts, with the label's highlight cleared
// and the report shown from its top.
TEST(ShowInTheWindow, ReplacesTheTextsFromTheTop) {
  MainWindow m = make_main_window(nullptr, 0, nullptr, nullptr, 0);  // never drawn
  m.view.set_text(std::string(50, '\n'));
  m.view.cursor = 40;
  m.view.top_line = 30;
  m.summary_label.sel_start = 1;
  m.summary_label.sel_end = 3;
  show(m, {"the view\n", "the status", "the summary"});
  EXPECT_EQ(m.view.text, "the view\n");
  EXPECT_EQ(m.view.cursor, 0);
  EXPECT_EQ(m.view.top_line, 0);
  EXPECT_EQ(m.status_label.text, "the status");
  EXPECT_EQ(m.summary_label.text, "the summary");
  EXPECT_EQ(m.summary_label.sel_start, -1);
  EXPECT_EQ(m.summary_label.sel_end, -1);
}

class ActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", home.path().c_str(), 1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
  }
  // GoogleTest allows one capture per stream at a time, so one left open would abort the next
  // SetUp.
  void TearDown() override { captured(); }
  // What the actions printed so far; capturing ends.
  void captured() {
    // Fetching the text ends the capture and cannot be repeated; the flag lets a test call this
    // early and TearDown call it again.
    if (done) return;
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    done = true;
  }
  TempDir home;
  std::string out, err;
  bool done = false;
};

TEST_F(ActionsTest, ExampleData) {
  const Shown s = example_data_action();
  EXPECT_EQ(s.status, "mock data");
  EXPECT_EQ(s.summary, "example FD ranking, postgres is leaking toward its limit");
  EXPECT_EQ(s.view, sanitize_display(mock_result().out));
  EXPECT_NE(s.view.find("^ +50 since last check"), std::string::npos);
}

TEST_F(ActionsTest, TopNOutOfRangeRunsNoScan) {
  // One past each bound, then 2^32 + 1, which would pass as 1 if it were cut to 32 bits.
  for (const char* top : {"101", "-1", " 4294967297"}) {
    const Shown s = scan_action(top, true, "/proc");
    EXPECT_EQ(s.status, "scan: bad top") << top;
    EXPECT_EQ(s.view, "quorvel: GUI top must be between 0 and 100 (empty = 10)\n") << top;
    EXPECT_EQ(s.summary, "quorvel: GUI top must be between 0 and 100 (empty = 10)");
  }
  // The trend box was on in each call, and a trend run writes this cache, so its absence shows
  // that no scan ran.
  EXPECT_FALSE(read_file(home / ".cache/plendor/quorvel.cache").has_value());
}

TEST_F(ActionsTest, ScanTakesTheEntryAsTypedAndTheTrendBox) {
  std::vector<FixtureProc> procs;
  // Fifteen processes, more than the ten rows an empty entry gives, so that the limit has
  // something to cut.
  for (int pid = 100; pid < 115; ++pid) procs.push_back({pid, "idle", pid % 5});
  const ProcFixture table(procs);
  const char* root = table.root().c_str();
  Shown s = scan_action(" 0 ", false, root);
  EXPECT_EQ(s.status, "scan: rc 0");
  EXPECT_EQ(s.view, kTableHeader);

  s = scan_action("", false, root);  // empty: the scanner's 10 rows
  // The header line plus ten rows.
  EXPECT_EQ(std::count(s.view.begin(), s.view.end(), '\n'), 11);

  s = scan_action("3", true, root);  // first trend run: every row is new
  EXPECT_NE(s.view.find("  new\n"), std::string::npos);
  EXPECT_TRUE(read_file(home / ".cache/plendor/quorvel.cache").has_value());
}

TEST_F(ActionsTest, ResultsArePrintedAsTheConsoleWould) {
  Result r;
  r.out = "line one\nline two\n";
  r.err = {"quorvel: first", "quorvel: \x1b[31mlast"};
  r.code = 2;
  const Shown s = show_result(r, "scan: rc 2");
  EXPECT_EQ(s.view, "line one\nline two\nquorvel: first\nquorvel: last\n");
  EXPECT_EQ(s.status, "scan: rc 2");
  EXPECT_EQ(s.summary, "quorvel: last");
  // Until this call `out` and `err` are still empty.
  captured();
  EXPECT_EQ(out, "line one\nline two\n");
  // The stream keeps the colour sequence that the view and the summary lose.
  EXPECT_EQ(err, "quorvel: first\nquorvel: \x1b[31mlast\n");
}

}  // namespace
