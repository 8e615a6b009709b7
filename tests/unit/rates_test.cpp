// The trend's time base over made-up process tables: each process has a
// start time in its "stat" and the table an "uptime", so a cache whose scan
// time the test writes gives exact growth, rates and times to the limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "proc_files.h"
#include "quorvel.h"
#include "report_text.h"
#include "temp_dir.h"

namespace {

struct TimedProc {
  int pid;
  const char* comm;
  int fds;
  int soft_limit;  // 0: unlimited
  long long start;  // -1: no stat file
};

// "PID (COMM) S" and nineteen more fields, the start time the last.
std::string stat_line(const TimedProc& p) {
  std::string line = std::to_string(p.pid) + " (" + p.comm + ") S";
  for (int field = 4; field < 22; ++field) line += " 0";
  return line + " " + std::to_string(p.start) + " 0 0 0\n";
}

class TimedTable : public ::testing::Test {
 protected:
  void SetUp() override { setenv("HOME", home.path().c_str(), 1); }

  void build(double uptime, std::initializer_list<TimedProc> procs) {
    std::filesystem::remove_all(root.path());
    std::filesystem::create_directories(root.path());
    write_file(root / "uptime", std::to_string(uptime) + " 12.00\n");
    for (const TimedProc& p : procs) {
      const std::string dir = root / std::to_string(p.pid);
      std::filesystem::create_directories(dir + "/fd");
      write_file(dir + "/comm", std::string(p.comm) + "\n");
      const std::string soft = p.soft_limit ? std::to_string(p.soft_limit) : "unlimited";
      write_file(dir + "/limits", "Max open files            " + soft + "                 4096                 files\n");
      if (p.start >= 0) write_file(dir + "/stat", stat_line(p));
      for (int i = 0; i < p.fds; ++i) write_file(dir + "/fd/" + std::to_string(i), "");
    }
  }
  std::string cache_path() const { return home / ".cache/plendor/quorvel.cache"; }
  void seed(const std::string& text) { write_file(cache_path(), text); }
  Result run(std::vector<std::string> args) { return logic_run_at(args, root.path().c_str()); }

  TempDir root, home;
};

TEST(ProcFiles, StartTimeIsField22CountedFromTheLastParenthesis) {
  struct Case {
    std::string text;
    long long start;  // -1: none
  } cases[] = {
      {stat_line({7, "sh", 0, 0, 123456}), 123456},
      {stat_line({7, "a) (b c", 0, 0, 99}), 99},  // a name may hold ") (" and spaces
      {"7 (sh) S 1 2 3\n", -1},
      {"no parenthesis at all", -1},
      {"7 (sh) S 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 x1 0\n", -1},
  };
  for (const Case& c : cases) {
    long long start = -1;
    EXPECT_EQ(parse_start_time(c.text, start), c.start >= 0) << c.text;
    EXPECT_EQ(start, c.start) << c.text;
  }
}

// The cache keeps "PID COUNT" first, as older readers take it, then the
// start time; its first line is the scan's time, which they skip.
TEST_F(TimedTable, CacheStoresStartTimesAndTheScanTime) {
  build(160.5, {{11, "one", 3, 1024, 500}, {12, "two", 2, 1024, -1}});
  ASSERT_EQ(run({"--trend"}).code, 0);
  const std::optional<std::string> text = read_file(cache_path());
  ASSERT_TRUE(text);
  const size_t end = text->find('\n');
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(text->substr(0, 10), "# scanned ");
  EXPECT_EQ(text->substr(end - 14, 14), " uptime 160.50");
  EXPECT_EQ(text->substr(end + 1), "11 3 500\n12 2\n");
}

// An id in the cache with another start time is another process: "new",
// not a change. A line without a start time (an older cache) and a process
// whose start cannot be read compare by id, as before; a cache from before
// a reboot (its uptime beyond the table's) compares with nothing.
TEST_F(TimedTable, ProcessesAreToldApartByStartTime) {
  build(160, {{21, "same", 12, 1024, 5000},
              {22, "reused", 12, 1024, 6000},
              {23, "oldline", 9, 1024, 7000},
              {24, "nostat", 4, 1024, -1}});
  const std::string cache = "# scanned 2027-01-02T08:00:00Z uptime 100.00\n21 10 5000\n22 10 5000\n23 7\n24 6 800\n";
  seed(cache);
  Result r = run({"--trend"});
  EXPECT_EQ(r.out, std::string(kTableHeader) +
                       "21     same                     12       1024  \xE2\x96\xB2 +2 since last check\n"
                       "22     reused                   12       1024  new\n"
                       "23     oldline                   9       1024  \xE2\x96\xB2 +2 since last check\n"
                       "24     nostat                    4       1024  \xE2\x96\xBC -2\n");
  seed("5 1\n" + cache.substr(cache.find('\n') + 1));  // a two-field cache without a time line
  r = run({"--trend"});
  EXPECT_NE(r.out.find("22     reused                   12       1024  new\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("23     oldline                   9       1024  \xE2\x96\xB2 +2"), std::string::npos) << r.out;

  seed("# scanned 2027-01-01T08:00:00Z uptime 99999.00\n21 10 5000\n");
  r = run({"--trend", "-n", "1"});
  EXPECT_EQ(r.out, std::string(kTableHeader) + "21     same                     12       1024  new\n");
}

}  // namespace
