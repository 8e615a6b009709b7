// The trend cache across runs: "--trend" compares each row with the count
// the previous run stored and then stores this run's counts; "--selftest"
// stores without comparing. Every run keeps its cache below its sandbox's
// throw-away HOME.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "report.h"

namespace cli {
namespace {

using Entries = std::vector<std::pair<int, long>>;

// Parses a cache written by the program: the scan's time, then one
// "PID COUNT START" line per process (without the start time for one that
// ended between its count and its "stat").
Entries cache_entries(const std::string& text) {
  static const std::regex time_re(R"(# scanned \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ uptime \d+\.\d\d)");
  static const std::regex line_re(R"((-?\d+) (-?\d+)( \d+)?)");
  Entries e;
  if (!text.empty()) {
    EXPECT_EQ('\n', text.back()) << "cache does not end in a newline";
  }
  std::smatch m;
  const std::vector<std::string> lines = split_lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 0 && std::regex_match(lines[i], time_re)) continue;
    if (i == 0) ADD_FAILURE() << "cache begins '" << lines[i] << "', not with the scan's time";
    if (std::regex_match(lines[i], m, line_re))
      e.emplace_back(std::stoi(m[1]), std::stol(m[2]));
    else
      ADD_FAILURE() << "cache line '" << lines[i] << "' is not \"PID COUNT [START]\"";
  }
  return e;
}

// Lines that carry a start time after "PID COUNT".
size_t lines_with_start(const std::string& text) {
  static const std::regex line_re(R"(-?\d+ -?\d+ \d+)");
  size_t n = 0;
  for (const auto& line : split_lines(text)) n += std::regex_match(line, line_re);
  return n;
}

Entries shown(const Report& r) {
  Entries e;
  for (const auto& row : r.rows) e.emplace_back(row.pid, row.fds);
  return e;
}

// The first line of a pid wins.
long previous(const Entries& cache, int pid) {
  for (const auto& [p, n] : cache)
    if (p == pid) return n;
  return -1;
}

// Every row's trend compares its count with the one `stored` holds for its pid.
void expect_trends_against(const Report& r, const Entries& stored) {
  for (const auto& row : r.rows)
    EXPECT_EQ(expected_trend(row.fds, previous(stored, row.pid)), row.trend) << row.line;
}

class TrendCache : public ::testing::Test {
 protected:
  void SetUp() override {
    cache_ = sb_.trend_cache();
  }
  void seed(const std::string& content) { write_file(cache_, content); }
  Report run_ok(const std::vector<std::string>& args) {
    Outcome o = sb_.run(args);
    EXPECT_EQ(0, o.code);
    EXPECT_EQ("", o.err);
    Report r = parse_report(o.out);
    for (const auto& p : r.problems) ADD_FAILURE() << p;
    return r;
  }
  // The cache the last run left must be there; its entries go to `stored`.
  void read_cache(Entries& stored) {
    auto text = read_file(cache_);
    ASSERT_TRUE(text) << "no cache at " << cache_;
    stored = cache_entries(*text);
  }
  // ... and hold every process of `r`, in the report's order.
  void expect_cache_shows(const Report& r, Entries& stored) {
    ASSERT_NO_FATAL_FAILURE(read_cache(stored));
    EXPECT_EQ(shown(r), stored);
  }
  void expect_cache_shows(const Report& r) {
    Entries stored;
    expect_cache_shows(r, stored);
  }

  Sandbox sb_;
  std::string cache_;
};

TEST_F(TrendCache, FirstRunIsNewThenEachRowComparesWithTheStoredCount) {
  Report first = run_ok({"--logic", "run", "--trend", "-n", "100000"});
  ASSERT_GE(first.rows.size(), static_cast<size_t>(kIdleProcesses));
  for (const auto& row : first.rows) EXPECT_EQ("new", row.trend) << row.line;
  EXPECT_TRUE(std::filesystem::is_directory(sb_.home() + "/.cache/plendor"));
  Entries stored;
  ASSERT_NO_FATAL_FAILURE(expect_cache_shows(first, stored));
  // Every process still there when its "stat" was read has its start time.
  EXPECT_GT(lines_with_start(*read_file(cache_)), stored.size() / 2);

  Report second = run_ok({"--logic", "run", "--trend", "-n", "100000"});
  ASSERT_FALSE(second.rows.empty());
  expect_trends_against(second, stored);
  ASSERT_NO_FATAL_FAILURE(expect_cache_shows(second));
}

TEST_F(TrendCache, LookupTakesFirstMatchingLineOfTwoNumbers) {
  Decoy grew({"cli-grew", 5, -1}), shrank({"cli-shrank", 9, -1}), same({"cli-same", 4, -1}),
      garbled({"cli-garbled", 2, -1}), negative({"cli-negative", 6, -1});
  const auto p = [](const Decoy& d) { return std::to_string(d.pid()); };
  const std::string seeded =
      p(grew) + "0 1\n" +                         // a different pid sharing the digits
      p(grew) + " 3 left by an older version\n" +  // extra text after the numbers counts
      p(shrank) + "\n" +                           // one number: skipped
      p(shrank) + " 12\n" +
      p(same) + " 4\n" +
      p(same) + " 1\n" +                           // only the first line of a pid counts
      "not a cache line\n" +
      p(garbled) + "x 7\n" +
      p(negative) + " -5\n";
  seed(seeded);

  // Without --trend or --selftest the cache is neither read nor written.
  run_ok({"--logic", "run", "-n", "3"});
  EXPECT_EQ(seeded, read_file(cache_));

  Report r = run_ok({"--logic", "run", "--trend", "-n", "100000"});
  const std::vector<std::pair<const Decoy*, std::string>> want = {
      {&grew, "\xE2\x96\xB2 +2 since last check"},
      {&shrank, "\xE2\x96\xBC -3"},
      {&same, "="},
      {&garbled, "new"},
      {&negative, "new"},
  };
  for (const auto& [decoy, trend] : want) {
    bool found = false;
    for (const auto& row : r.rows) {
      if (row.pid != decoy->pid()) continue;
      found = true;
      EXPECT_EQ(trend, row.trend) << row.line;
    }
    EXPECT_TRUE(found) << "no row for pid " << decoy->pid();
  }
  ASSERT_NO_FATAL_FAILURE(expect_cache_shows(r));
}

TEST_F(TrendCache, SelftestStoresEveryProcessWithoutTrendText) {
  Report quiet = run_ok({"--logic", "run", "--selftest", "-n", "0"});
  EXPECT_TRUE(quiet.rows.empty());
  ASSERT_TRUE(quiet.selftest);
  Entries stored;
  ASSERT_NO_FATAL_FAILURE(read_cache(stored)) << "selftest wrote no cache";
  EXPECT_EQ(static_cast<size_t>(quiet.selftest->processes), stored.size());
  if (!stored.empty()) {
    EXPECT_EQ(quiet.selftest->top, stored.front().second);
  }

  Report full = run_ok({"--logic", "run", "--selftest", "-n", "100000"});
  for (const auto& row : full.rows) EXPECT_EQ("", row.trend) << row.line;
  ASSERT_NO_FATAL_FAILURE(expect_cache_shows(full, stored));

  // With --trend as well, the rows compare with what the last run stored.
  Report both = run_ok({"--logic", "run", "--selftest", "--trend", "-n", "100000"});
  ASSERT_TRUE(both.selftest);
  expect_trends_against(both, stored);
  ASSERT_NO_FATAL_FAILURE(expect_cache_shows(both));
}

TEST_F(TrendCache, DirectoryInPlaceOfCacheFile) {
  const std::string keep = cache_ + "/keep";
  ASSERT_EQ(0, mkdir((sb_.home() + "/.cache").c_str(), 0700));
  ASSERT_EQ(0, mkdir((sb_.home() + "/.cache/plendor").c_str(), 0700));
  ASSERT_EQ(0, mkdir(cache_.c_str(), 0700));
  write_file(keep, "untouched\n");

  Outcome o = sb_.run({"--logic", "run", "--trend", "-n", "3"});
  EXPECT_EQ(0, o.code);
  EXPECT_EQ("", o.err);
  std::string why = check_scan(o.out, ScanShape{3, Trend::New, false});
  EXPECT_TRUE(why.empty()) << why;
  o = sb_.run({"--logic", "selftest"});
  EXPECT_EQ(0, o.code);
  why = check_scan(o.out, ScanShape{10, Trend::None, true});
  EXPECT_TRUE(why.empty()) << why;

  EXPECT_TRUE(std::filesystem::is_directory(cache_));
  EXPECT_EQ("untouched\n", read_file(keep));
}

// Runs racing over the cache each replace it whole: what is left is the
// complete list of one of them.
TEST_F(TrendCache, ConcurrentRunsLeaveTheCacheOfOneWholeRun) {
  constexpr int kRuns = 16;
  std::vector<std::unique_ptr<RunningProcess>> runs;
  for (int i = 0; i < kRuns; ++i) runs.push_back(sb_.start({"--logic", "run", "--trend", "-n", "100000"}));
  std::vector<Entries> reported;
  for (auto& run : runs) {
    const Outcome& o = run->finish(std::chrono::seconds(60));
    ASSERT_EQ(0, o.code) << o.err;
    EXPECT_EQ("", o.err);
    reported.push_back(shown(parse_report(o.out)));
  }
  Entries stored;
  ASSERT_NO_FATAL_FAILURE(read_cache(stored));
  EXPECT_NE(std::find(reported.begin(), reported.end(), stored), reported.end())
      << "the cache is no run's whole list";
}

// Without HOME the Windows build keeps the cache in the user's own local
// application data (Wine's prefix holds it), not in a folder every user and
// run shares.
TEST(TrendCacheWithoutHome, WindowsBuildKeepsItInTheUsersLocalData) {
  if (!under_runner()) GTEST_SKIP() << "natively the place without HOME is /tmp/quorvel.cache";
  const char* prefix = std::getenv("WINEPREFIX");
  const passwd* user = getpwuid(getuid());
  ASSERT_TRUE(prefix && user);
  const std::string local = std::string(prefix) + "/drive_c/users/" + user->pw_name +
                            "/AppData/Local/plendor/quorvel.cache";
  SetAside aside(local);
  Sandbox sb;
  Outcome o = sb.run({"--logic", "run", "--selftest", "-n", "0"}, {{"HOME", std::nullopt}});
  EXPECT_EQ(0, o.code) << o.err;
  const Report r = parse_report(o.out);
  ASSERT_TRUE(r.selftest);
  const auto text = read_file(local);
  ASSERT_TRUE(text) << "no cache at " << local;
  EXPECT_EQ(static_cast<size_t>(r.selftest->processes), split_lines(*text).size() - 1) << "the time line and one line per process";
  EXPECT_FALSE(read_file(sb.trend_cache()));

  // HOME, where it is set, still wins.
  o = sb.run({"--logic", "run", "--selftest", "-n", "0"});
  EXPECT_EQ(0, o.code) << o.err;
  EXPECT_TRUE(read_file(sb.trend_cache()));
  EXPECT_EQ(text, read_file(local));
}

}  // namespace
}  // namespace cli
