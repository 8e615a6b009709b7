// Output that cannot be written: standard output on a full disk or closed,
// standard error closed. Every mode that prints says so in its exit code
// (and, while standard error is there, in one line) instead of succeeding.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "report.h"
#include "texts.h"

namespace cli {
namespace {

const Stream kFull{Stream::kFile, "/dev/full"};
const Stream kClosed{Stream::kClosed, ""};
const Stream kCollected{};

const std::string kFullDisk =
    "quorvel: error: writing standard output: No space left on device\n";
const std::string kClosedOut = "quorvel: error: writing standard output: Bad file descriptor\n";

struct OutputCase {
  const char* name;
  std::vector<std::string> args;
  Streams streams;
  int code;
  std::string err;  // exact, when standard error is collected
  int report_rows = -1;  // a collected standard output: a table of this many rows, or -1 for none
  const char* not_under_wine = nullptr;  // why the case cannot hold under Wine
};

// Wine's loader, a Unix process, takes the lowest free descriptors for its
// server connection: the program's output would go down that socket.
const char* const kWineTakesTheDescriptors =
    "Wine itself opens its server socket on the closed descriptors";

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

const std::vector<OutputCase> kOutputCases = {
    {"scan_full", {"-n", "5"}, {kFull, kCollected}, 1, kFullDisk},
    {"mock_full", {"--logic", "mock"}, {kFull, kCollected}, 1, kFullDisk},
    {"run_full", {"--logic", "run", "-n", "2"}, {kFull, kCollected}, 1, kFullDisk},
    {"selftest_full", {"--logic", "selftest"}, {kFull, kCollected}, 1, kFullDisk},
    {"scanner_help_full", {"--logic", "run", "--help"}, {kFull, kCollected}, 1, kFullDisk},
    {"help_full", {"--help"}, {kFull, kCollected}, 1, kFullDisk},
    {"version_full", {"--version"}, {kFull, kCollected}, 1, kFullDisk},
    {"theme_list_full", {"--theme"}, {kFull, kCollected}, 1, kFullDisk},
    // Nothing for standard output: the error and its code are as ever.
    {"bad_option_full", {"--bogus"}, {kFull, kCollected}, 2, "error: unknown option --bogus\n" + kUsage},
    {"scan_stdout_closed", {"--logic", "run", "-n", "2"}, {kClosed, kCollected}, 1, kClosedOut},
    {"help_stdout_closed", {"--help"}, {kClosed, kCollected}, 1, kClosedOut},
    // A message that cannot reach a closed standard error still fails the run.
    {"verbose_stderr_closed", {"--logic", "run", "-n", "2", "--verbose"}, {kCollected, kClosed}, 1, "", 2},
    {"scan_stderr_closed", {"--logic", "run", "-n", "2"}, {kCollected, kClosed}, 0, "", 2},
    {"bad_option_stderr_closed", {"--bogus"}, {kCollected, kClosed}, 2, ""},
    {"both_closed", {"-n", "2"}, {kClosed, kClosed}, 1, "", -1, kWineTakesTheDescriptors},
};

class OutputFailure : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputFailure, ExitCodeSaysSo) {
  const OutputCase& c = GetParam();
  if (under_runner() && c.not_under_wine) GTEST_SKIP() << c.not_under_wine;
  Sandbox sb;
  Outcome o = sb.run(c.args, {}, c.streams);
  ASSERT_FALSE(o.timed_out);
  EXPECT_EQ(c.code, o.code);
  if (c.streams.err.kind == Stream::kCollected) {
    EXPECT_EQ(c.err, o.err);
  }
  if (c.report_rows >= 0) {
    const std::string why = check_scan(o.out, ScanShape{c.report_rows, Trend::None, false});
    EXPECT_TRUE(why.empty()) << why;
  } else {
    EXPECT_EQ("", o.out);
  }
}

INSTANTIATE_TEST_SUITE_P(Cli, OutputFailure, ::testing::ValuesIn(kOutputCases),
                         [](const ::testing::TestParamInfo<OutputCase>& info) {
                           return info.param.name;
                         });

// With standard output closed the log opened next must not become
// descriptor 1: it holds its rows and nothing of the report.
TEST(OutputFailure, ClosedStandardOutputNeverLandsInTheLog) {
  Sandbox sb;
  Outcome o = sb.run({"--logic", "run", "--logging", "c.csv", "-n", "2"}, {}, {kClosed, kCollected});
  EXPECT_EQ(1, o.code);
  EXPECT_EQ(kClosedOut, o.err);
  const auto log = read_file(sb.cwd() + "/c.csv");
  ASSERT_TRUE(log);
  const std::vector<std::string> lines = split_lines(*log);
  ASSERT_EQ(3u, lines.size()) << *log;
  EXPECT_EQ("timestamp,app,event,allocated_fds,unused_fds,max_fds", lines[0]);
  for (size_t i = 1; i < lines.size(); ++i)
    EXPECT_NE(std::string::npos, lines[i].find(i == 1 ? ",quorvel,sample," : ",quorvel,shutdown,"))
        << lines[i];
}

}  // namespace
}  // namespace cli
