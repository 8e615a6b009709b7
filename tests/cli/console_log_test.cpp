// The scanner's own CSV log ("--logic run --logging FILE"): one sample row
// per run, one shutdown row at exit, a header only for a new file, and no
// appending to a file that belongs to another log format.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "texts.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

const std::string kHeader = "timestamp,app,event,allocated_fds,unused_fds,max_fds";

struct LogRow {
  std::time_t when;
  std::string event;
};

// Rows after an optional header; fails the test on any line that is not a
// well-formed row.
std::vector<LogRow> log_rows(const std::vector<std::string>& lines, size_t first) {
  static const std::regex row_re(
      R"((\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)Z,quorvel,(sample|shutdown),,,)");
  std::vector<LogRow> rows;
  std::smatch m;
  for (size_t i = first; i < lines.size(); ++i) {
    if (!std::regex_match(lines[i], m, row_re)) {
      ADD_FAILURE() << "malformed log row: '" << lines[i] << "'";
      continue;
    }
    std::tm tm{};
    tm.tm_year = std::stoi(m[1]) - 1900;
    tm.tm_mon = std::stoi(m[2]) - 1;
    tm.tm_mday = std::stoi(m[3]);
    tm.tm_hour = std::stoi(m[4]);
    tm.tm_min = std::stoi(m[5]);
    tm.tm_sec = std::stoi(m[6]);
    rows.push_back({timegm(&tm), m[7]});
  }
  return rows;
}

std::vector<std::string> events(const std::vector<LogRow>& rows) {
  std::vector<std::string> e;
  for (const auto& r : rows) e.push_back(r.event);
  return e;
}

// The log at `path` must be there, begin with our header and hold rows of
// the events `want`; the rows go to `rows` when given.
void expect_log(const std::string& path, const std::vector<std::string>& want,
                std::vector<LogRow>* rows = nullptr) {
  auto text = read_file(path);
  ASSERT_TRUE(text) << "no log file " << path;
  auto lines = split_lines(*text);
  ASSERT_FALSE(lines.empty()) << path << " is empty";
  EXPECT_EQ(kHeader, lines[0]);
  std::vector<LogRow> got = log_rows(lines, 1);
  EXPECT_EQ(want, events(got));
  if (rows) *rows = std::move(got);
}

// A local time zone far from UTC shows a timestamp taken in local time.
const std::vector<EnvVar> kFarZone = {{"TZ", std::string("EST5")}};

TEST(ConsoleLog, NewFileGetsDirectoryHeaderSampleAndShutdown) {
  Sandbox sb;
  std::time_t before = std::time(nullptr);
  Outcome o = sb.run({"--logic", "run", "--logging", "logs/run.csv", "--verbose", "-n", "0"}, kFarZone);
  std::time_t after = std::time(nullptr);
  EXPECT_EQ(0, o.code);
  EXPECT_EQ(kHeaderOnly, o.out);
  EXPECT_EQ("quorvel: console options: logging=logs/run.csv interval=5s verbosity=1\n", o.err);

  const std::string log = sb.cwd() + "/logs/run.csv";
  std::vector<LogRow> rows;
  ASSERT_NO_FATAL_FAILURE(expect_log(log, {"sample", "shutdown"}, &rows));
  EXPECT_EQ('\n', read_file(log)->back());
  for (const auto& r : rows) {
    EXPECT_GE(r.when, before - 1) << "timestamp is not the current UTC time";
    EXPECT_LE(r.when, after + 1) << "timestamp is not the current UTC time";
  }
}

TEST(ConsoleLog, SecondRunAppendsWithoutSecondHeader) {
  Sandbox sb;
  for (int i = 0; i < 2; ++i) {
    Outcome o = sb.run({"--logic", "run", "--logging", "logs/run.csv", "-n", "0"});
    EXPECT_EQ(0, o.code);
    EXPECT_EQ("", o.err);
  }
  ASSERT_NO_FATAL_FAILURE(
      expect_log(sb.cwd() + "/logs/run.csv", {"sample", "shutdown", "sample", "shutdown"}));
}

// A backslash parts folders in the Windows build; natively it is a byte of the name.
// A name that is not ASCII reaches the file system as the same bytes.
TEST(ConsoleLog, BackslashAndNonAsciiNames) {
  Sandbox sb;
  // Wine reads the Linux command line and file names in the locale's
  // character set.
  Outcome o = sb.run({"--logic", "run", "--logging", "d\xC3\xA9\\sub\\run.csv", "-n", "0"},
                     {{"LANG", std::string("C.UTF-8")}});
  EXPECT_EQ(0, o.code);
  EXPECT_EQ("", o.err);
  const std::string log = under_runner() ? sb.cwd() + "/d\xC3\xA9/sub/run.csv"
                                         : sb.cwd() + "/d\xC3\xA9\\sub\\run.csv";
  ASSERT_NO_FATAL_FAILURE(expect_log(log, {"sample", "shutdown"}));
}

TEST(ConsoleLog, LaterLoggingOptionWins) {
  Sandbox sb;
  Outcome o = sb.run({"--logic", "run", "--logging", "a.csv", "--logging=b.csv", "-n", "0"});
  EXPECT_EQ(0, o.code);
  EXPECT_FALSE(fs::exists(fs::symlink_status(sb.cwd() + "/a.csv")));
  ASSERT_NO_FATAL_FAILURE(expect_log(sb.cwd() + "/b.csv", {"sample", "shutdown"}));
}

TEST(ConsoleLog, RefusesFileWithWindowLogHeader) {
  Sandbox sb;
  const std::string window_log =
      "timestamp,app,event,allocated_fds\n2024-01-31T08:05:09Z,quorvel,sample,1408\n";
  write_file(sb.cwd() + "/w.csv", window_log);
  Outcome o = sb.run({"--logic", "run", "--logging", "w.csv"});
  EXPECT_EQ(2, o.code);
  EXPECT_EQ("", o.out);
  EXPECT_EQ(
      "quorvel: error: logging file w.csv exists with different header "
      "'timestamp,app,event,allocated_fds', expected "
      "'timestamp,app,event,allocated_fds,unused_fds,max_fds'; refusing to append/truncate\n",
      o.err);
  EXPECT_EQ(window_log, read_file(sb.cwd() + "/w.csv"));
}

TEST(ConsoleLog, HeaderEndingInCrLfIsOurs) {
  Sandbox sb;
  const std::string before = kHeader + "\r\n2024-01-31T08:05:09Z,quorvel,sample,,,\r\n";
  write_file(sb.cwd() + "/crlf.csv", before);
  Outcome o = sb.run({"--logic", "run", "--logging=crlf.csv", "-n", "0"});
  EXPECT_EQ(0, o.code);
  EXPECT_EQ("", o.err);
  auto text = read_file(sb.cwd() + "/crlf.csv");
  ASSERT_TRUE(text);
  ASSERT_EQ(before, text->substr(0, before.size())) << "existing content changed";
  EXPECT_EQ((std::vector<std::string>{"sample", "shutdown"}),
            events(log_rows(split_lines(text->substr(before.size())), 0)));
}

TEST(ConsoleLog, EmptyFileGetsHeaderFirst) {
  Sandbox sb;
  write_file(sb.cwd() + "/empty.csv", "");
  Outcome o = sb.run({"--logic", "run", "--logging", "empty.csv", "-n", "0"});
  EXPECT_EQ(0, o.code);
  ASSERT_NO_FATAL_FAILURE(expect_log(sb.cwd() + "/empty.csv", {"sample", "shutdown"}));
}

TEST(ConsoleLog, DirectoryInPlaceOfFileCannotBeOpened) {
  Sandbox sb;
  ASSERT_EQ(0, mkdir((sb.cwd() + "/logs").c_str(), 0700));
  Outcome o = sb.run({"--logic", "run", "--logging", "logs"});
  EXPECT_EQ(2, o.code);
  EXPECT_EQ("", o.out);
  EXPECT_EQ("quorvel: error: cannot open logging file logs\n", o.err);
}

// The word after --logging is the file name whatever it looks like, so the
// scan runs and logs into a file called "--help".
TEST(ConsoleLog, FileNameThatLooksLikeHelp) {
  Sandbox sb;
  Outcome o = sb.run({"--logic", "run", "--logging", "--help", "-n", "0"});
  EXPECT_EQ(0, o.code);
  EXPECT_EQ(kHeaderOnly, o.out);
  ASSERT_NO_FATAL_FAILURE(expect_log(sb.cwd() + "/--help", {"sample", "shutdown"}));
}

TEST(ConsoleLog, HelpRunWritesNoLog) {
  Sandbox sb;
  Outcome o = sb.run({"--logic", "run", "--logging", "logs/h.csv", "--help"});
  EXPECT_EQ(0, o.code);
  EXPECT_EQ(kScannerHelp, o.out);
  EXPECT_FALSE(fs::exists(fs::symlink_status(sb.cwd() + "/logs/h.csv")));
}

// Before "--logic" the common parser owns --logging; a console scan has no
// sampler, so nothing is written.
TEST(ConsoleLog, CommonLoggingOptionWritesNothingInConsole) {
  Sandbox sb;
  Outcome o = sb.run({"--logging", "c.csv", "--interval", "1", "-n", "0"});
  EXPECT_EQ(0, o.code);
  EXPECT_EQ(kHeaderOnly, o.out);
  EXPECT_EQ("", o.err);
  EXPECT_FALSE(fs::exists(fs::symlink_status(sb.cwd() + "/c.csv")));
}

}  // namespace
}  // namespace cli
