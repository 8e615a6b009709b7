// The console run's pure steps as tables: the readers of the process files,
// the ranking and the rendered table.
#include <gtest/gtest.h>

#include <cstring>

#include "proc_files.h"
#include "rank.h"
#include "render_table.h"
#include "report_text.h"

namespace {

// Feeds fixed text to the readers of the process files and fixed rows to the ranking and the
// table, so the console run is checked without a live process. The readers fill a row's fields,
// ranking orders such rows, and the renderer turns the ordered rows into text. Zero marks a
// missing or unlimited limit in each of these steps. The previous count drives the trend column,
// where -1 means a process that was not there before.
Proc row(int pid, int fds, const char* comm = "", int limit = 0, long prev = -2) {
  Proc p;
  p.pid = pid;
  p.fds = fds;
  std::strncpy(p.comm, comm, sizeof p.comm - 1);
  p.limit = limit;
  p.prev = prev;
  return p;
}

TEST(ProcFiles, ProcessIdsAreWholeDecimalNumbers) {
  struct Case {
    const char* name;
    int pid;  // 0: not a process
  } cases[] = {{"1", 1},     {"4194304", 4194304}, {"2147483647", 2147483647}, {"12x", 0},
               {"x12", 0},   {"", 0},               {"0", 0},                   {"2147483648", 0},
               {"-5", 0},    {"+5", 0},             {"self", 0},                {"1 ", 0}};
  for (const Case& c : cases) {
    // Zero doubles as the table's mark for a refused name, which works because process id 0 must
    // itself be refused. 2147483647 is the largest int, so the next number has to fail and not
    // wrap.
    int pid = 0;
    EXPECT_EQ(parse_pid(c.name, pid), c.pid != 0) << c.name;
    if (c.pid) {
      EXPECT_EQ(pid, c.pid) << c.name;
    }
  }
}

TEST(ProcFiles, LimitsOfMaxOpenFiles) {
  const std::string before = "Limit                     Soft Limit           Hard Limit           Units\n"
                             "Max processes             63412                63412                processes\n";
  // Unlimited, absent and too large for an int all end as 0. A line cut short after the soft value
  // still yields that value. In the filesystems case the first line has the right prefix but no
  // number after it, so both limits stay 0 and the valid line below is not consulted.
  struct Case {
    std::string text;
    int soft, hard;
  } cases[] = {
      {before + "Max open files            1024                 524288               files\n", 1024, 524288},
      {before + "Max open files            unlimited            unlimited            files\n", 0, 0},
      {before + "Max open files            64                   unlimited            files\n", 64, 0},
      {before, 0, 0},
      {"Max open files 7", 7, 0},
      {"Max open files            99999999999          99999999999          files\n", 0, 0},
      {"Max open filesystems 5\nMax open files 6\n", 0, 0},  // the first line that starts so decides
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    Proc p;
    parse_limits(c.text, p);
    EXPECT_EQ(p.limit, c.soft) << c.text;
    EXPECT_EQ(p.hard_limit, c.hard) << c.text;
  }
}

TEST(ProcFiles, FileNrGivesAllocatedAndMax) {
  long long allocated = -1, max = -1;
  EXPECT_TRUE(parse_file_nr("2848\t0\t9223372036854775807\n", allocated, max));
  EXPECT_EQ(allocated, 2848);
  EXPECT_EQ(max, 9223372036854775807LL);
  // All three numbers are required, although the middle one is not handed back.
  for (const char* bad : {"", "12 0", "x 0 1"}) EXPECT_FALSE(parse_file_nr(bad, allocated, max)) << bad;
}

TEST(ProcFiles, CommIsTheFirstLineCutAtNulAnd255Bytes) {
  // The explicit length of 10 is needed for the case with a NUL; without it the string would be
  // built only up to that byte and the cut would go untested.
  struct Case {
    std::string text, comm;
  } cases[] = {{"sshd\n", "sshd"},
               {"no newline", "no newline"},
               {"two\nlines\n", "two"},
               {std::string("nul\0after\n", 10), "nul"},
               {std::string(300, 'a'), std::string(255, 'a')},
               {"", ""}};
  for (const Case& c : cases) {
    Proc p;
    parse_comm(c.text, p);
    EXPECT_EQ(std::string(p.comm), c.comm);
  }
}

TEST(Rank, MostDescriptorsFirstTiesByProcessId) {
  std::vector<Proc> rows = {row(30, 5), row(7, 9), row(12, 5), row(2, 0), row(5, 5)};
  rank_rows(rows);
  std::vector<int> order;
  for (const Proc& p : rows) order.push_back(p.pid);
  // Pid 7 leads with 9 descriptors, the three rows with 5 follow by rising pid, and the row with 0
  // ends the list.
  EXPECT_EQ(order, (std::vector<int>{7, 5, 12, 30, 2}));
  // The result is the smaller of the row count and the requested number, and a negative request
  // gives 0.
  EXPECT_EQ(shown_rows(5, 10), 5);
  EXPECT_EQ(shown_rows(5, 3), 3);
  EXPECT_EQ(shown_rows(5, 0), 0);
  EXPECT_EQ(shown_rows(5, -1), 0);
}

TEST(RenderTable, RowsTrendTextsAndWarnings) {
  // The percentage is cut to a whole number for display: 1100 of 1024 is 107.4, 820 is 80.08 and
  // warns, 819 is 79.98 and does not. The fifth row lies beyond the limit of 4.
  const std::vector<Proc> rows = {
      row(1, 1100, "over", 1024, 1000),  // 107 %: grows
      row(22, 820, "at80", 1024, 820),   // exactly 80 %
      row(333, 819, "at79", 1024, 900),  // 79 %: no warning; shrinks
      row(4444, 5, "nolimit", 0, -1),    // new
      row(55555, 3, "unshown", 10, 1),
  };
  // Only growth carries the words about the last check: 1100 - 1000 gives +100, 819 - 900 gives
  // -81, and an unchanged count shows an equals sign.
  EXPECT_EQ(render_table(rows, 4, true),
            kTableHeader +
                "1      over                   1100       1024  \xE2\x96\xB2 +100 since last check\n"
                "       ^ WARNING: over at 107% of FD limit\n"
                "22     at80                    820       1024  =\n"
                "       ^ WARNING: at80 at 80% of FD limit\n"
                "333    at79                    819       1024  \xE2\x96\xBC -81\n"
                "4444   nolimit                   5          0  new\n");
  // Without trends the two separating spaces remain at the end of the row, and the warning is
  // still printed.
  EXPECT_EQ(render_table(rows, 1, false),
            kTableHeader + "1      over                   1100       1024  \n"
                           "       ^ WARNING: over at 107% of FD limit\n");
  EXPECT_EQ(render_table(rows, 0, true), kTableHeader);
}

}  // namespace
