// The window's actions without a display: what reaches the view, the status
// and the summary, and what is made safe for the fixed font on the way.
#include <gtest/gtest.h>

#include <cstdlib>

#include "actions.h"
#include "main_window.h"
#include "temp_dir.h"

namespace {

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

class ActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", home.path().c_str(), 1);
    create_main_widgets();  // no display: widgets that are never drawn
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    // The window keeps its widgets for the life of the process; each test
    // here makes a fresh set.
    delete g_top_label;
    delete g_hint_label;
    delete g_top_entry;
    delete g_scan_button;
    delete g_selftest_button;
    delete g_mock_button;
    delete g_trend_check;
    delete g_status_label;
    delete g_view;
    delete g_summary_label;
  }
  TempDir home;
  std::string out, err;
};

TEST_F(ActionsTest, SummaryIsTheLastLineWithText) {
  set_summary("first\nsecond line\n\n\n");
  EXPECT_EQ(g_summary_label->text, "second line");
  set_summary("\n\n");
  EXPECT_EQ(g_summary_label->text, "");
  set_summary(std::string(200, 'x'));
  EXPECT_EQ(g_summary_label->text, std::string(110, 'x'));
  g_summary_label->sel_start = 1;
  g_summary_label->sel_end = 3;
  set_summary("\x1b[1mbold\x1b[0m");
  EXPECT_EQ(g_summary_label->text, "bold");
  EXPECT_EQ(g_summary_label->sel_start, -1);
}

TEST_F(ActionsTest, ExampleData) {
  example_data_action();
  EXPECT_EQ(g_status_label->text, "mock data");
  EXPECT_EQ(g_summary_label->text, "example FD ranking, postgres is leaking toward its limit");
  EXPECT_EQ(g_view->text, sanitize_display(mock_result().out));
  EXPECT_NE(g_view->text.find("^ +50 since last check"), std::string::npos);
  EXPECT_EQ(g_view->cursor, 0);
  EXPECT_EQ(g_view->top_line, 0);
}

TEST_F(ActionsTest, TopNOutOfRangeRunsNoScan) {
  for (const char* top : {"101", "-1", " 4294967297"}) {
    g_top_entry->set_text(top);
    scan_action();
    EXPECT_EQ(g_status_label->text, "scan: bad top") << top;
    EXPECT_EQ(g_view->text, "quorvel: GUI top must be between 0 and 100 (empty = 10)\n") << top;
    EXPECT_EQ(g_summary_label->text, "quorvel: GUI top must be between 0 and 100 (empty = 10)");
  }
}

TEST_F(ActionsTest, ScanTakesTheEntryAsTypedAndTheTrendBox) {
  g_top_entry->set_text(" 0 ");
  scan_action();
  EXPECT_EQ(g_status_label->text, "scan: rc 0");
  EXPECT_EQ(g_view->text, "PID    COMMAND                 FDs      LIMIT  TREND\n");

  g_top_entry->set_text("");  // empty: the scanner's 10 rows
  scan_action();
  EXPECT_GT(std::count(g_view->text.begin(), g_view->text.end(), '\n'), 5);

  g_trend_check->set_active(true);
  g_top_entry->set_text("3");
  scan_action();  // first trend run: every row is new
  EXPECT_NE(g_view->text.find("  new\n"), std::string::npos);
  EXPECT_TRUE(read_file(home / ".cache/plendor/quorvel.cache").has_value());
}

TEST_F(ActionsTest, ResultsArePrintedAsTheConsoleWould) {
  Result r;
  r.out = "line one\nline two\n";
  r.err = {"quorvel: first", "quorvel: \x1b[31mlast"};
  r.code = 2;
  show_result(r, "scan: rc 2");
  EXPECT_EQ(g_view->text, "line one\nline two\nquorvel: first\nquorvel: last\n");
  EXPECT_EQ(g_summary_label->text, "quorvel: last");
  TearDown();
  EXPECT_EQ(out, "line one\nline two\n");
  EXPECT_EQ(err, "quorvel: first\nquorvel: \x1b[31mlast\n");
  SetUp();  // for the TearDown that follows
}

}  // namespace
