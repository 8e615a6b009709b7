// The trend's time base over made-up process tables: each process has a
// start time in its "stat" and the table an "uptime", so a cache whose scan
// time the test writes gives exact growth, rates and times to the limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "fd_diff.h"
#include "proc_files.h"
#include "rates.h"
#include "quorvel.h"
#include "report_text.h"
#include "temp_dir.h"
#include "watch.h"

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

// Sixty seconds after the cached scan: growth, rate and time to the limit
// of every kind of row, and each order they give.
class Rates : public TimedTable {
 protected:
  void SetUp() override {
    TimedTable::SetUp();
    build(1060, {{31, "leaky", 62, 100, 10},   // +40 in a minute: 38 left, 57 s
                 {32, "steady", 10, 100, 11},  // no growth: no time
                 {33, "shrinks", 5, 100, 12},
                 {34, "nolimit", 20, 0, 13},  // grows without a limit: no time
                 {35, "newbie", 3, 100, 14},  // not in the cache
                 {36, "fast", 90, 100, 15},   // +60: 10 left, 10 s
                 {37, "over", 120, 100, 16}}); // past its limit and still growing
  }
  // Every run with the trend replaces the cache: each starts from this one.
  Result compare(std::vector<std::string> args) {
    seed("# scanned 2027-01-02T08:00:00Z uptime 1000.00\n"
         "31 22 10\n32 10 11\n33 8 12\n34 10 13\n36 30 15\n37 110 16\n");
    args.push_back("--trend");
    return run(args);
  }
  std::vector<int> order(const std::string& key) {
    Result r = compare({"--sort", key, "--format", "json"});
    EXPECT_EQ(r.code, 0) << (r.err.empty() ? r.out : r.err[0]);
    std::vector<int> pids;
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    for (const auto& row : doc["rows"]) pids.push_back(row["pid"].get<int>());
    return pids;
  }
};

TEST_F(Rates, GrowthRatePerSecondAndEtaInJson) {
  Result r = compare({"--format", "json", "--sort", "pid"});
  ASSERT_EQ(r.code, 0) << r.err.size();
  using nlohmann::json;
  const json rows = json::parse(r.out)["rows"];
  ASSERT_EQ(rows.size(), 7u);
  struct Want {
    json growth, rate, eta;
  } want[] = {
      {40, 40.0 / 60, 57}, {0, 0.0, nullptr}, {-3, -3.0 / 60, nullptr}, {10, 10.0 / 60, nullptr},
      {nullptr, nullptr, nullptr}, {60, 1.0, 10}, {10, 10.0 / 60, 0},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]["growth"], want[i].growth) << rows[i];
    EXPECT_EQ(rows[i]["eta_seconds"], want[i].eta) << rows[i];
    if (want[i].rate.is_null())
      EXPECT_TRUE(rows[i]["rate_per_second"].is_null()) << rows[i];
    else
      EXPECT_DOUBLE_EQ(rows[i]["rate_per_second"].get<double>(), want[i].rate.get<double>()) << rows[i];
  }
  // The table itself stays as it was.
  r = compare({"-p", "31"});
  EXPECT_EQ(r.out, std::string(kTableHeader) +
                       "31     leaky                    62        100  \xE2\x96\xB2 +40 since last check\n");
}

// The columns of "-o": growth, the rate per minute and the time to the
// limit; "-" where there is none, and for every row without the trend.
TEST_F(Rates, ColumnsGrowthRateAndEta) {
  Result r = compare({"-o", "pid,growth,rate,eta", "--sort", "pid"});
  EXPECT_EQ(r.out,
            "PID    GROWTH       RATE    ETA\n"
            "31        +40    +40/min    57s\n"
            "32          0      0/min      -\n"
            "33         -3     -3/min      -\n"
            "34        +10    +10/min      -\n"
            "35          -          -      -\n"
            "36        +60    +60/min    10s\n"
            "       ^ WARNING: fast at 90% of FD limit\n"
            "37        +10    +10/min     0s\n"
            "       ^ WARNING: over at 120% of FD limit\n");
  r = run({"-o", "pid,growth,rate,eta", "-p", "31"});
  EXPECT_EQ(r.out, "PID    GROWTH       RATE    ETA\n31          -          -      -\n");
}

// Most growth and fastest first, soonest at its limit first; rows without
// a value last, ties by pid.
TEST_F(Rates, SortByGrowthRateAndEta) {
  EXPECT_EQ(order("growth"), (std::vector<int>{36, 31, 34, 37, 32, 33, 35}));
  EXPECT_EQ(order("rate"), (std::vector<int>{36, 31, 34, 37, 32, 33, 35}));
  EXPECT_EQ(order("eta"), (std::vector<int>{37, 36, 31, 32, 33, 34, 35}));
}

// The check at its rate since the previous check: each status and exit
// code, the process named, and "eta=" among the performance data. The made
// up table has no file-nr, so no system part follows.
TEST_F(TimedTable, CheckPagesBeforeTheLimit) {
  build(1060, {{41, "java", 62, 100, 7}, {42, "calm", 10, 100, 8}});
  const std::string history = "# scanned 2027-01-02T08:00:00Z uptime 1000.00\n41 22 7\n42 10 8\n";
  const std::string java = "java (pid 41) at 62% of its descriptor limit (62 of 100)";
  const std::string grows = "java (pid 41) at 62%, +40/min, limit in 57s";
  const std::string perf = " | max_percent=62.00%;80;95;0;100 fds=62;;;0;100 eta=";
  const struct {
    std::string cache;
    std::vector<std::string> args;
    std::string out;
    int code;
  } cases[] = {
      {history, {"--eta-warn", "2m"}, "WARNING - " + grows + "; " + java + perf + "57s;@0:120;;0", 1},
      {history, {"--eta-warn", "2m", "--eta-crit=1m"}, "CRITICAL - " + grows + "; " + java + perf + "57s;@0:120;@0:60;0", 2},
      {history, {"--eta-crit", "57s"}, "CRITICAL - " + grows + "; " + java + perf + "57s;;@0:57;0", 2},
      {history, {"--eta-warn", "30"}, "OK - " + java + "; " + grows + perf + "57s;@0:30;;0", 0},
      // The per cent still decides where it is worse, and leads then.
      {history, {"--eta-warn", "2m", "--warn", "50", "--crit", "60"},
       "CRITICAL - " + java + "; " + grows + " | max_percent=62.00%;50;60;0;100 fds=62;;;0;100 eta=57s;@0:120;;0", 2},
      {"", {"--eta-warn", "1d"}, "OK - " + java + "; no growth history yet" + perf + "U;@0:86400;;0", 0},
      // A reused id is a new process: no history either.
      {"# scanned 2027-01-02T08:00:00Z uptime 1000.00\n41 22 6\n", {"--eta-warn", "1d"},
       "OK - " + java + "; no growth history yet" + perf + "U;@0:86400;;0", 0},
      {"# scanned 2027-01-02T08:00:00Z uptime 1000.00\n41 62 7\n", {"--eta-warn", "1d"},
       "OK - " + java + "; no selected process grows toward its limit" + perf + "U;@0:86400;;0", 0},
      {history, {"--eta-warn", "30m", "--eta-crit", "2h"}, "UNKNOWN - --eta-crit of 7200s is beyond --eta-warn of 1800s", 3},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(home / ".cache");
    if (!c.cache.empty()) seed(c.cache);
    std::vector<std::string> args = {"--check"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = run(args);
    EXPECT_EQ(r.out, "QUORVEL " + c.out + "\n") << c.args[1];
    EXPECT_EQ(r.code, c.code) << c.args[1];
  }
  // Each check leaves its counts for the next one's rate.
  seed(history);
  run({"--check", "--eta-warn", "1h"});
  const std::optional<std::string> after = read_file(cache_path());
  ASSERT_TRUE(after);
  EXPECT_EQ(after->substr(after->find('\n') + 1), "41 62 7\n42 10 8\n");
}

// A target may hold any byte but NUL: line feeds and backslashes in the
// snapshot's text are escaped, and read back as they were.
TEST(FdSnapshotText, TargetsOfAnyBytesReadBack) {
  FdSnapshot s;
  s.pid = 812;
  s.start = 4321;
  s.fds = {{0, {"device", "/dev/null"}}, {3, {"file", "/tmp/a\nb\\n c"}}, {7, {"other", ""}}, {9, {"file", "\\"}}};
  const std::string text = format_fd_snapshot(s);
  EXPECT_EQ(text, "# pid 812 start 4321\n0 device /dev/null\n3 file /tmp/a\\nb\\\\n c\n7 other \n9 file \\\\\n");
  FdSnapshot back;
  ASSERT_TRUE(parse_fd_snapshot(text, back));
  EXPECT_EQ(back.pid, 812);
  EXPECT_EQ(back.start, 4321);
  EXPECT_EQ(back.fds, s.fds);
  EXPECT_FALSE(parse_fd_snapshot("3 /dev/null\n", back));
}

// The time at the terminal's right edge, the command cut where the line
// would wrap; tenths as watch(1) shows them, or finer.
TEST(WatchFirstLine, IntervalCommandAndTime) {
  const std::string time = "Sat Jan  2 08:53:14 2027";
  EXPECT_EQ(watch_first_lines(2, "quorvel --watch 2", time, 60),
            "Every 2.0s: quorvel --watch 2" + std::string(7, ' ') + time + "\n\n");
  EXPECT_EQ(watch_first_lines(0.25, "quorvel\x1b[2J", time, 50), "Every 0.25s: quorvel?[2J  " + time + "\n\n");
  EXPECT_EQ(watch_first_lines(0.25, "quorvel --watch 0.25 -p 1,2,3", time, 40),
            "Every 0.25s: q  " + time + "\n\n");
  EXPECT_EQ(watch_first_lines(1, "quorvel", time, 10), "Every 1.0s\n\n");
}

TEST(RateTexts, EtaAndRatePerMinute) {
  const struct {
    long long seconds;
    const char* text;
  } etas[] = {{0, "0s"}, {45, "45s"}, {60, "1m"}, {125, "2m5s"}, {1500, "25m"},
              {3600, "1h"}, {11520, "3h12m"}, {86400, "1d"}, {190800, "2d5h"}};
  for (const auto& e : etas) EXPECT_EQ(eta_text(e.seconds), e.text) << e.seconds;
  EXPECT_EQ(eta_text(std::nullopt), "-");
  EXPECT_EQ(rate_text(40.0 / 60), "+40/min");
  EXPECT_EQ(rate_text(-2.5 / 60), "-2.5/min");
  EXPECT_EQ(rate_text(0.0), "0/min");
  EXPECT_EQ(rate_text(std::nullopt), "-");
}

}  // namespace
