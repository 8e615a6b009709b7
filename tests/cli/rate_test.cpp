// How fast descriptors come, against the built program: the arguments it
// refuses, and what a real holder's descriptors did between two looks.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "harness.h"
#include "temp_dir.h"
#include "wait_until.h"

namespace cli {
namespace {

using V = std::vector<std::string>;
using std::chrono::milliseconds;

const char kDiffHeader[] = "  FD     KIND     TARGET\n";

std::string line(char sign, int fd, const char* kind, const char* target) {
  return strf("%c %-6d %-8s %s\n", sign, fd, kind, target);
}

// The four "/dev/null" of a churning decoy, all new.
std::string all_opened() {
  std::string out = kDiffHeader;
  for (int fd = 0; fd < 4; ++fd) out += line('+', fd, "device", "/dev/null");
  return out;
}

// What one churn does: a "/dev/null" more at 4, the last closed, 0 reused.
const std::string kChurned = std::string(kDiffHeader) + line('-', 0, "device", "/dev/null") +
                             line('+', 0, "device", "/dev/zero") + line('-', 3, "device", "/dev/null") +
                             line('+', 4, "device", "/dev/null");

DecoyConfig churning() {
  DecoyConfig c{"qv-churn", 4, -1};
  c.grow_by = 1;
  c.churn = true;
  return c;
}

void churn_once(const Decoy& d) {
  d.grow();
  const std::string zero = "/proc/" + std::to_string(d.pid()) + "/fd/0";
  ASSERT_TRUE(wait_until([&] { return std::filesystem::read_symlink(zero) == "/dev/zero"; }, milliseconds(10000)));
}

std::string no_snapshot(const Decoy& d) {
  return strf("quorvel: no earlier snapshot of process %d: every descriptor is listed as opened\n", d.pid());
}

// Two looks at a real holder with a close, an open and a number reused for
// another target between them; a third sees nothing new, and says so in JSON.
TEST(FdDiff, OpenedAndClosedSinceTheLastLook) {
  if (under_runner()) GTEST_SKIP() << "--fds is refused under Wine (RateErrors)";
  Decoy d(churning());
  Sandbox sb;
  const V args = {"--fds", std::to_string(d.pid()), "--diff"};
  Outcome o = sb.run(args);
  EXPECT_EQ(0, o.code);
  EXPECT_EQ(all_opened(), o.out);
  EXPECT_EQ(no_snapshot(d), o.err);
  ASSERT_NO_FATAL_FAILURE(churn_once(d));
  o = sb.run(args);
  EXPECT_EQ(kChurned, o.out);
  EXPECT_EQ("", o.err);
  o = sb.run({"--fds", std::to_string(d.pid()), "--diff", "--format", "json"});
  EXPECT_EQ(0, o.code);
  const nlohmann::json doc = nlohmann::json::parse(o.out);
  EXPECT_EQ(doc["pid"], d.pid());
  EXPECT_EQ(doc["earlier_snapshot"], true);
  EXPECT_EQ(doc["opened"], nlohmann::json::array());
  EXPECT_EQ(doc["closed"], nlohmann::json::array());

  // Another holder has its own snapshot: everything is new to it.
  Decoy other(churning());
  o = sb.run({"--fds", std::to_string(other.pid()), "--diff", "--format=ndjson"});
  const nlohmann::json first = nlohmann::json::parse(o.out);
  EXPECT_EQ(first["earlier_snapshot"], false);
  EXPECT_EQ(first["opened"].size(), 4u);
  EXPECT_EQ(first["opened"][0], (nlohmann::json{{"fd", 0}, {"kind", "device"}, {"target", "/dev/null"}}));
}

// In a watch each report is against the one before.
TEST(FdDiff, WatchReportsEachAgainstTheOneBefore) {
  if (under_runner()) GTEST_SKIP() << "--fds is refused under Wine (RateErrors)";
  Decoy d(churning());
  Sandbox sb;
  auto run = sb.start({"--fds", std::to_string(d.pid()), "--diff", "--watch", "1", "--count", "2"});
  ASSERT_TRUE(run->collect_until([&] { return run->outcome().out == all_opened(); }, milliseconds(30000)));
  ASSERT_NO_FATAL_FAILURE(churn_once(d));
  const Outcome o = run->finish(milliseconds(30000));
  EXPECT_EQ(0, o.code);
  EXPECT_EQ(all_opened() + kChurned, o.out);
}

// The snapshot follows the cache's rules: a link planted in its place is
// not read through, and is replaced by a file of our own.
TEST(FdDiff, PlantedLinkIsNoSnapshotAndIsReplaced) {
  if (under_runner()) GTEST_SKIP() << "--fds is refused under Wine (RateErrors)";
  Decoy d(churning());
  Sandbox sb;
  const std::string dir = sb.home() + "/.cache/plendor";
  std::filesystem::create_directories(dir);
  const std::string victim = sb.home() + "/victim";
  write_file(victim, strf("# pid %d start 0\n", d.pid()));
  const std::string snapshot = dir + "/quorvel-fds." + std::to_string(d.pid());
  std::filesystem::create_symlink(victim, snapshot);
  const Outcome o = sb.run({"--fds", std::to_string(d.pid()), "--diff"});
  EXPECT_EQ(all_opened(), o.out);
  EXPECT_EQ(no_snapshot(d), o.err);
  EXPECT_EQ(std::filesystem::symlink_status(snapshot).type(), std::filesystem::file_type::regular);
  EXPECT_EQ(strf("# pid %d start 0\n", d.pid()), read_file(victim));
}

// Every refusal of these options: one line on standard error (or the
// check's UNKNOWN line on standard output), nothing else, and its code.
TEST(RateErrors, OneLineAndTheExitCode) {
  const struct {
    V args;
    std::string out, err;
    int code;
    bool native_only = false;  // where --fds is refused, that refusal comes first
  } cases[] = {
      {{"--sort", "growth"}, "", "quorvel: error: --sort growth, rate and eta need --trend or --watch\n", 2},
      {{"--sort=eta", "-n", "1"}, "", "quorvel: error: --sort growth, rate and eta need --trend or --watch\n", 2},
      {{"--eta-warn", "30m"}, "", "quorvel: error: --eta-warn and --eta-crit need --check\n", 2},
      {{"--check", "--eta-warn", "30x"},
       "QUORVEL UNKNOWN - invalid --eta-warn '30x' (want a duration such as 45s, 30m, 2h or 1d)\n", "", 3},
      {{"--check", "--eta-crit=0"},
       "QUORVEL UNKNOWN - invalid --eta-crit '0' (want a duration such as 45s, 30m, 2h or 1d)\n", "", 3},
      {{"--check", "--eta-warn", "-5m"},
       "QUORVEL UNKNOWN - invalid --eta-warn '-5m' (want a duration such as 45s, 30m, 2h or 1d)\n", "", 3},
      {{"--check", "--eta-warn", "1h", "--eta-crit", "1d"},
       "QUORVEL UNKNOWN - --eta-crit of 86400s is beyond --eta-warn of 3600s\n", "", 3},
      {{"--check", "--eta-warn"}, "QUORVEL UNKNOWN - --eta-warn needs a value\n",
       "quorvel: error: --eta-warn needs a value\n", 3},
      {{"--diff"}, "", "quorvel: error: --diff needs --fds\n", 2},
      {{"--fds", "1", "--diff", "--summary"}, "", "quorvel: error: --diff cannot go with --summary\n", 2, true},
      {{"--fds", "1", "--diff", "--format", "prom"}, "", "quorvel: error: --fds has no prom form\n", 2, true},
      {{"--fds", "1", "--diff", "--textfile", "x.prom"}, "", "quorvel: error: --fds has no prom form\n", 2, true},
      {{"--fds", "1", "--watch", "1"}, "",
       "quorvel: error: --fds cannot go with --check, --watch, --group-by or --types\n", 2},
  };
  for (const auto& c : cases) {
    if (c.native_only && under_runner()) continue;
    const Outcome o = Sandbox().run(c.args);
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(c.code, o.code) << what;
    EXPECT_EQ(c.out, o.out) << what;
    EXPECT_EQ(c.err, o.err) << what;
  }
  if (!under_runner()) return;
  const Outcome o = Sandbox().run({"--fds", "1", "--diff"});
  EXPECT_EQ(2, o.code);
  EXPECT_EQ("quorvel: error: --fds is not available in this build: the platform does not show it\n", o.err);
}

// A watch compares each report with the one before, kept in memory with
// the same fields as the cache: growth, a rate over the time between the
// two scans, and the time to the limit at that rate.
TEST(WatchRates, SecondReportHasGrowthRateAndEta) {
  DecoyConfig config{"qv-rates", 4, 1000};
  config.grow_by = 5;
  Decoy d(config);
  Sandbox sb;
  auto run = sb.start({"--watch", "1", "--count", "2", "--format", "ndjson", "-p", std::to_string(d.pid())});
  ASSERT_TRUE(run->collect_until([&] { return run->outcome().out.find('\n') != std::string::npos; },
                                 milliseconds(30000)));
  d.grow();
  const Outcome o = run->finish(milliseconds(30000));
  EXPECT_EQ(0, o.code);
  const std::vector<std::string> lines = split_lines(o.out);
  ASSERT_EQ(2u, lines.size()) << o.out;
  const nlohmann::json first = nlohmann::json::parse(lines[0]), second = nlohmann::json::parse(lines[1]);
  for (const char* field : {"previous", "growth", "rate_per_second", "eta_seconds"})
    EXPECT_TRUE(first[field].is_null()) << field << " in " << lines[0];
  EXPECT_EQ(second["previous"], 4);
  EXPECT_EQ(second["growth"], 5);
  ASSERT_TRUE(second["rate_per_second"].is_number()) << lines[1];
  ASSERT_TRUE(second["eta_seconds"].is_number_integer()) << lines[1];
  // 991 to go at 5 over the seconds between the scans.
  const double rate = second["rate_per_second"].get<double>();
  EXPECT_GT(rate, 0);
  EXPECT_NEAR(second["eta_seconds"].get<double>(), 991 / rate, 1.0);
}

// `text` in single quotes for the shell.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A tmux server of the test's own, on a socket in its own folder, with one
// window 100 columns wide running the program to its end; what the window
// shows then, line by line (a line the window wrapped as one).
std::vector<std::string> screen_after(const Sandbox& sb, const V& args) {
  const std::string tmux = resolve_program("tmux");
  EXPECT_TRUE(std::filesystem::exists(tmux)) << "tmux is not installed";
  TempDir dir;
  const std::string socket = dir / "tmux", status = dir / "status";
  std::string command = "env HOME=" + quoted(sb.home()) + " " + quoted(std::getenv("QUORVEL_BIN"));
  for (const std::string& a : args) command += " " + quoted(a);
  // The window stays open after the program so that its screen can be read.
  command += "; echo $? > " + quoted(status) + "; sleep 60";
  const auto tmux_run = [&](const V& words) {
    V argv = {tmux, "-S", socket, "-f", "/dev/null"};
    argv.insert(argv.end(), words.begin(), words.end());
    RunningProcess p(argv, {"PATH=/usr/bin:/bin", "TERM=xterm"}, dir.path());
    return p.finish(milliseconds(10000));
  };
  std::vector<std::string> lines;
  if (tmux_run({"new-session", "-d", "-x", "100", "-y", "30", command}).code != 0) return lines;
  const bool ended = wait_until([&] { return std::filesystem::exists(status) && read_file(status) != ""; },
                                milliseconds(30000));
  const Outcome screen = tmux_run({"capture-pane", "-p", "-J"});
  tmux_run({"kill-server"});
  EXPECT_TRUE(ended) << "the watch did not end";
  EXPECT_EQ("0\n", read_file(status));
  std::istringstream in(screen.out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// On a terminal the table is drawn in place under a first line as watch(1)
// has it: what is left after three reports is one of them.
TEST(TerminalWatch, FirstLineAndTheTableRedrawnInPlace) {
  if (under_runner()) GTEST_SKIP() << "a Windows console draws differently";
  const DecoyConfig config{"qv-tmux", 3, -1};
  Decoy d(config);
  Sandbox sb;
  const std::string pid = std::to_string(d.pid());
  const std::vector<std::string> lines = screen_after(sb, {"--watch", "0.2", "--count", "3", "-p", pid});
  ASSERT_EQ(4u, lines.size()) << ::testing::PrintToString(lines);
  const std::regex first("Every 0\\.2s: quorvel --watch 0\\.2 --count 3 -p " + pid +
                         " +[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}");
  EXPECT_TRUE(std::regex_match(lines[0], first)) << lines[0];
  EXPECT_EQ(100u, lines[0].size()) << "the time ends at the right edge";
  EXPECT_EQ("", lines[1]);
  EXPECT_EQ(kTableHeader, lines[2] + "\n");
  EXPECT_EQ(row_line(d.pid(), config.comm, 3, decoy_soft_limit(config), "="), lines[3]);
}

// Documents for a program are never erased, and get no first line.
TEST(TerminalWatch, NdjsonReportsStay) {
  if (under_runner()) GTEST_SKIP() << "a Windows console draws differently";
  Decoy d({"qv-tmux-json", 2, -1});
  Sandbox sb;
  const std::vector<std::string> lines =
      screen_after(sb, {"--watch", "0.2", "--count", "3", "--format", "ndjson", "-p", std::to_string(d.pid())});
  ASSERT_EQ(3u, lines.size()) << ::testing::PrintToString(lines);
  for (const std::string& l : lines) EXPECT_EQ(nlohmann::json::parse(l)["pid"], d.pid()) << l;
}

}  // namespace
}  // namespace cli
