// The scanner over small process tables built in a temporary folder, and once
// over the real /proc with a child holding a known number of descriptors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "decoy.h"
#include "proc_table.h"
#include "quorvel.h"
#include "report_text.h"
#include "temp_dir.h"

namespace {

// A std::string, so that literals can be appended to it with +.
const std::string kHeader = kTableHeader;

// Laid out like /proc/PID/limits. The rows around the wanted one hold other values, so reading the
// wrong row would show in the report. The soft value is not padded: the columns after it shift
// with its length.
std::string limits_text(const std::string& soft) {
  return "Limit                     Soft Limit           Hard Limit           Units     \n"
         "Max cpu time              unlimited            unlimited            seconds   \n"
         "Max open files            " + soft + "                 4096                 files     \n"
         "Max locked memory         8388608              8388608              bytes     \n";
}

// One process of a made-up process table.
struct FakeProc {
  int pid;
  const char* comm;  // null: no comm file
  int fds;  // -1: no fd directory (the process is gone)
  const char* soft_limit;  // null: no limits file
};

// Can be called again on the same root to add processes, since create_directories accepts folders
// that exist. Empty files stand in for descriptors: the scan counts names, not contents.
void build_table(const TempDir& root, std::initializer_list<FakeProc> procs) {
  for (const FakeProc& p : procs) {
    std::string dir = root / std::to_string(p.pid);
    std::filesystem::create_directories(dir);
    if (p.comm) write_file(dir + "/comm", std::string(p.comm) + "\n");
    if (p.soft_limit) write_file(dir + "/limits", limits_text(p.soft_limit));
    // Checked after comm and limits are written, so a process that is gone still has those files
    // and just its fd directory is missing.
    if (p.fds < 0) continue;
    std::filesystem::create_directories(dir + "/fd");
    for (int i = 0; i < p.fds; ++i) write_file(dir + "/fd/" + std::to_string(i), "");
  }
}

Result scan(const TempDir& root, std::vector<std::string> args) {
  return logic_run_at(args, root.path().c_str());
}

class ScannerTest : public ::testing::Test {
 protected:
  // The trend cache lives under HOME. A fresh folder for each test keeps the user's own cache out
  // of it and makes the first trend run find no earlier counts.
  void SetUp() override { setenv("HOME", home.path().c_str(), 1); }
  TempDir root;
  TempDir home;
};

// Percentages are cut, not rounded: 819 of 1024 is 79.98, which counts as 79 and gives no warning,
// while 820 is 80.08 and does. The table is built in ascending order, so the output also shows the
// sorting by descriptor count.
TEST_F(ScannerTest, RanksRowsAndWarnsFromEightyPercent) {
  build_table(root, {{101, "idle", 3, "1024"},
                     {102, "at79", 819, "1024"},
                     {103, "at80", 820, "1024"},
                     {104, "over", 1100, "1024"}});
  Result r = scan(root, {});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.err.empty());
  EXPECT_EQ(r.out, std::string(kHeader) +
                       "104    over                   1100       1024  \n"
                       "       ^ WARNING: over at 107% of FD limit\n"
                       "103    at80                    820       1024  \n"
                       "       ^ WARNING: at80 at 80% of FD limit\n"
                       "102    at79                    819       1024  \n"
                       "101    idle                      3       1024  \n");
}

// A missing comm or limits file costs a process its name or its limit but not its row; a missing
// fd directory costs it the row. Limit 0 covers both the missing file and "unlimited", and such
// rows cannot warn.
TEST_F(ScannerTest, UnreadableFilesGiveEmptyNameAndNoLimit) {
  build_table(root, {{201, nullptr, 5, "1024"},  // no comm
                     {202, "nolimits", 4, nullptr},
                     {203, "unlimited", 3, "unlimited"},
                     {204, "gone", -1, "1024"}});
  std::filesystem::create_directories(root / "self-ish");  // not a process
  Result r = scan(root, {"-n", "10"});
  EXPECT_EQ(r.out, std::string(kHeader) +
                       "201                              5       1024  \n"
                       "202    nolimits                  4          0  \n"
                       "203    unlimited                 3          0  \n");
}

TEST_F(ScannerTest, DescriptorNamesBeginningWithDotAreNotCounted) {
  build_table(root, {{301, "dots", 2, "1024"}});
  write_file(root / "301/fd/.hidden", "");
  // With -n 0 no row is printed, but the selftest line still reports the highest count, which
  // would be 3 if .hidden were included.
  Result r = scan(root, {"--selftest", "-n", "0"});
  EXPECT_EQ(r.out, kHeader + "selftest: ok (1 processes scanned, top 2 FDs)\n");
}

// The name column holds 20 bytes, so the row stops after "command-"; the warning below it has no
// columns to keep and gives the name whole.
TEST_F(ScannerTest, LongNamesAreCutInTheTableOnly) {
  build_table(root, {{401, "a-very-long-command-name-here", 900, "1000"}});
  Result r = scan(root, {});
  EXPECT_EQ(r.out, std::string(kHeader) +
                       "401    a-very-long-command-    900       1000  \n"
                       "       ^ WARNING: a-very-long-command-name-here at 90% of FD limit\n");
}

// A process owner chooses its name; escape sequences must not reach the
// terminal of whoever runs the report.
TEST_F(ScannerTest, ControlBytesInNamesPrintAsQuestionMarks) {
  // ESC, BEL and DEL each become one question mark, while the printable rest of the sequence
  // stays. 1000 of 1024 is 97.66 percent, cut to 97.
  build_table(root, {{501, "\x1b]0;pwn\x07\x7f" "x", 1000, "1024"}});
  Result r = scan(root, {});
  EXPECT_EQ(r.out, std::string(kHeader) +
                       "501    ?]0;pwn??x             1000       1024  \n"
                       "       ^ WARNING: ?]0;pwn??x at 97% of FD limit\n");
}

// Negative and non-numeric counts give no rows, the last of several -n wins, and a count beyond
// the table shows what there is. The highest use is 3 of 10, so no warning lines get between the
// rows.
TEST_F(ScannerTest, RowCountFollowsN) {
  build_table(root, {{1, "a", 3, "10"}, {2, "b", 2, "10"}, {3, "c", 1, "10"}});
  struct Case {
    std::vector<std::string> args;
    int rows;
  } cases[] = {{{}, 3}, {{"-n", "2"}, 2}, {{"-n", "0"}, 0}, {{"-n", "-4"}, 0},
               {{"-n", "abc"}, 0}, {{"-n", "9", "-n", "1"}, 1}, {{"-n", "99"}, 3}};
  for (const Case& c : cases) {
    Result r = scan(root, c.args);
    std::string expected = kHeader;
    const char* lines[] = {"1      a                         3         10  \n",
                           "2      b                         2         10  \n",
                           "3      c                         1         10  \n"};
    for (int i = 0; i < c.rows; ++i) expected += lines[i];
    EXPECT_EQ(r.out, expected) << ::testing::PrintToString(c.args);
  }
}

TEST_F(ScannerTest, MissingTableIsExitCodeOne) {
  std::string missing = root / "nothing-here";
  Result r = logic_run_at({}, missing.c_str());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  // Has to stop the test on failure, since the next line reads err[0].
  ASSERT_EQ(r.err.size(), 1u);
  EXPECT_EQ(r.err[0], "quorvel: " + missing + ": No such file or directory");
}

// The first run finds no cache, marks each process new and saves the counts; the second compares
// with that file. The order of the steps matters: the table may change only after the first run
// has been saved.
TEST_F(ScannerTest, TrendComparesWithThePreviousRun) {
  build_table(root, {{601, "grows", 10, "1024"}, {602, "same", 8, "1024"}, {603, "shrinks", 6, "1024"}});
  Result first = scan(root, {"--trend"});
  EXPECT_EQ(first.out, std::string(kHeader) +
                           "601    grows                    10       1024  new\n"
                           "602    same                      8       1024  new\n"
                           "603    shrinks                   6       1024  new\n");
  // One "pid count" line per process, in ranked order.
  std::string cache = home / ".cache/plendor/quorvel.cache";
  EXPECT_EQ(read_file(cache), "601 10\n602 8\n603 6\n");

  // Process 601 gains descriptors 10 to 14 and goes from 10 to 15, 603 loses two of its six, 602
  // is left alone, and 604 did not exist in the first run.
  for (int i = 10; i < 15; ++i) write_file(root / ("601/fd/" + std::to_string(i)), "");
  std::filesystem::remove(root / "603/fd/0");
  std::filesystem::remove(root / "603/fd/1");
  build_table(root, {{604, "newcomer", 1, "1024"}});
  Result second = scan(root, {"--trend"});
  EXPECT_EQ(second.out, std::string(kHeader) +
                            "601    grows                    15       1024  \xE2\x96\xB2 +5 since last check\n"
                            "602    same                      8       1024  =\n"
                            "603    shrinks                   4       1024  \xE2\x96\xBC -2\n"
                            "604    newcomer                  1       1024  new\n");
}

// The row count limits the printed table but not the cache, which gets all three rows, ranked. The
// row has no trend column although the cache is written.
TEST_F(ScannerTest, SelftestWritesEveryRowToTheCacheWithoutTrendTexts) {
  build_table(root, {{701, "a", 4, "1024"}, {702, "b", 9, "1024"}, {703, "c", 1, "1024"}});
  Result r = scan(root, {"--selftest", "-n", "1"});
  EXPECT_EQ(r.out, kHeader + "702    b                         9       1024  \n" +
                       "selftest: ok (3 processes scanned, top 9 FDs)\n");
  EXPECT_EQ(read_file(home / ".cache/plendor/quorvel.cache"), "702 9\n701 4\n703 1\n");
}

TEST_F(ScannerTest, PlainRunLeavesTheCacheAlone) {
  build_table(root, {{801, "a", 4, "1024"}});
  std::string cache = home / ".cache/plendor/quorvel.cache";
  // 99 differs from the real count of 4, so a rewritten cache could not go unnoticed.
  write_file(cache, "801 99\n");
  scan(root, {"-n", "3"});
  EXPECT_EQ(read_file(cache), "801 99\n");
}

TEST(MockResult, IsTheFixedExampleRanking) {
  Result r = mock_result();
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.err.empty());
  EXPECT_EQ(r.out, kExampleReport);
}

// A child holding a known set of descriptors under a low soft limit, on the
// real process file system (where the count comes from the directory size).
TEST(RealProcess, ChildAppearsWithItsExactCountLimitAndWarning) {
  // The child must outlive the scan, so it is held in a local until the test ends. 52 of 64 is
  // 81.25 percent, above the warning threshold.
  Decoy holder({"qv-fd\x1bholder", 52, 64});
  // The row count is far above the usual number of processes, so that busier ones cannot push the
  // child off the list.
  Result r = logic_run({"-n", "100000"});

  std::string row = fmt("%-6d qv-fd?holder             52         64  \n", holder.pid());
  std::string warning = "       ^ WARNING: qv-fd?holder at 81% of FD limit\n";
  // Other processes on the machine are unknown, so the output is searched, not compared whole.
  // Joining both strings also requires the warning to follow its row directly.
  EXPECT_NE(r.out.find(row + warning), std::string::npos) << r.out;
}

}  // namespace

namespace {

// A large table is shared among as many threads as the CPUs allow: every
// process is still counted once, and exactly.
TEST_F(ScannerTest, LargeTablesAreCountedWholeAcrossThreads) {
  constexpr int kProcs = 1500;
  long expected_total = 0;
  for (int pid = 1; pid <= kProcs; ++pid) {
    // These processes have just an fd directory, with 0 to 3 entries by pid: 375 rounds of 0 + 1 +
    // 2 + 3 make 2250. The empty directories must still yield rows.
    const std::string fd = root / (std::to_string(pid) + "/fd");
    std::filesystem::create_directories(fd);
    for (int i = 0; i < pid % 4; ++i) write_file(fd + "/" + std::to_string(i), "");
    expected_total += pid % 4;
  }
  Scan s;
  std::string error;
  // Called below the report layer, so that the rows themselves can be checked and not their text.
  ASSERT_TRUE(scan_proc_table(root.path().c_str(), s, error)) << error;
  ASSERT_EQ(static_cast<size_t>(kProcs), s.rows.size());
  // Indexed by pid, so slot 0 stays unused.
  std::vector<bool> seen(kProcs + 1);
  long total = 0;
  for (const Proc& p : s.rows) {
    // The range is tested before the pid is used as an index. Together with the row count checked
    // above, distinct pids from 1 to 1500 mean that none is missing.
    ASSERT_TRUE(p.pid >= 1 && p.pid <= kProcs && !seen[p.pid]) << p.pid;
    seen[p.pid] = true;
    EXPECT_EQ(p.pid % 4, p.fds) << p.pid;
    total += p.fds;
  }
  EXPECT_EQ(expected_total, total);
}

}  // namespace
