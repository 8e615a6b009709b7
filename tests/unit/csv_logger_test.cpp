// The window mode's CSV logger on real files: the header check, appending,
// value columns, the one shutdown row, directories and failures.
#include "csv_logger.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "stamps.h"
#include "temp_dir.h"

namespace {

// There is no line end here, so each test can add the one it needs. The first three columns are
// fixed; the names in kColumns follow them.
const std::string kHeader = "timestamp,app,event,allocated_fds";
const std::vector<std::string> kColumns = {"allocated_fds"};

class CsvLoggerTest : public ::testing::Test {
 protected:
  // The tests run inside the temporary directory, so short relative paths can be used and turn up
  // unchanged in the error messages. If chdir fails, the ASSERT keeps the test body from running
  // and writing elsewhere.
  void SetUp() override { ASSERT_EQ(chdir(dir.path().c_str()), 0); }
  // Declared before the logger on purpose: members are destroyed in reverse order, so the logger
  // closes its file while the directory object still exists.
  TempDir dir;
  PvCsvLogger logger;
  std::string err;
};

TEST_F(CsvLoggerTest, NewFileInNewDirectoriesGetsTheHeaderOnly) {
  ASSERT_EQ(logger.open("logs/a/run.csv", "quorvel", kColumns, err), PvCsvOpen::kOpened) << err;
  EXPECT_TRUE(std::filesystem::is_directory("logs/a"));
  // The logger is still open here, so the header must reach the file during open() and not wait in
  // a buffer until close().
  EXPECT_EQ(rows_of(read_file("logs/a/run.csv")), kHeader + "\n");
  EXPECT_FALSE(logger.closed);
}

TEST_F(CsvLoggerTest, PathsWithoutADirectoryCreateNone) {
  for (const char* path : {"./run.csv", "run.csv"}) {
    // Each logger dies at the end of its round and writes its shutdown row. Both paths name one
    // file, which is why it ends with one header and two such rows.
    PvCsvLogger l;
    ASSERT_EQ(l.open(path, "quorvel", kColumns, err), PvCsvOpen::kOpened) << path << ": " << err;
  }
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    entries.push_back(e.path().filename().string());
  EXPECT_EQ(entries, std::vector<std::string>{"run.csv"});
  EXPECT_EQ(rows_of(read_file("run.csv")),
            kHeader + "\nT,quorvel,shutdown,\nT,quorvel,shutdown,\n");
}

// An existing file is appended to, without a second header, when its first
// line is the header with any line end; an empty file gets the header.
TEST_F(CsvLoggerTest, MatchingHeaderIsAppendedTo) {
  struct Case {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"LF", kHeader + "\nold\n", kHeader + "\nold\n"},
      {"CR LF", kHeader + "\r\nold\r\n", kHeader + "\r\nold\r\n"},
      {"CR CR LF", kHeader + "\r\r\n", kHeader + "\r\r\n"},
      {"empty", "", kHeader + "\n"},
      // A last line without its line feed gets one, so rows never run on.
      {"header only, no LF", kHeader, kHeader + "\n"},
      {"unfinished row", kHeader + "\nT,quorvel,sample,3", kHeader + "\nT,quorvel,sample,3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from its own content, since this replaces what the case before left
    // behind.
    write_file("log.csv", c.before);
    PvCsvLogger l;
    ASSERT_EQ(l.open("log.csv", "quorvel", kColumns, err), PvCsvOpen::kOpened) << err;
    l.log({"42"}, "sample");
    l.close();
    // The shutdown row carries no values, so its one value column stays empty and the row ends in
    // a comma.
    EXPECT_EQ(rows_of(read_file("log.csv")),
              c.after + "T,quorvel,sample,42\nT,quorvel,shutdown,\n");
  }
}

// Any other first line is refused and the file is left byte for byte.
TEST_F(CsvLoggerTest, OtherHeaderIsRefusedAndTheFileUntouched) {
  struct Case {
    std::string content, line;
  } cases[] = {
      {"timestamp,app,event,allocated_fds,unused_fds,max_fds\r\nT,quorvel,sample,,,\n",
       "timestamp,app,event,allocated_fds,unused_fds,max_fds"},  // the console's log
      {"timestamp,app,event\n", "timestamp,app,event"},
      {kHeader + " \n", kHeader + " "},
      {"\n" + kHeader + "\n", ""},
      // Quoted with its control bytes as "?", as all text from a file is.
      {std::string("timestamp,app,event,allocated_fds\0x\n", 36), "timestamp,app,event,allocated_fds?x"},
      {"time\x1b]0;t\x07\xC2\x9B\xFF\n", "time?]0;t???"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    write_file("other.csv", c.content);
    PvCsvLogger l;
    EXPECT_EQ(l.open("other.csv", "quorvel", kColumns, err), PvCsvOpen::kRefused);
    EXPECT_EQ(err, "logging file other.csv exists with different header '" + c.line +
                       "', expected '" + kHeader + "'; refusing to append/truncate");
    EXPECT_EQ(read_file("other.csv"), c.content);
    EXPECT_EQ(l.fp, nullptr);
    EXPECT_TRUE(l.closed);
    EXPECT_EQ(l.app, "quorvel") << "stored even when open fails";
    EXPECT_EQ(l.columns, kColumns);
  }
}

// Missing values become empty fields and surplus ones are dropped: one value for three columns
// gives "1,,", and three values for two columns give "1,2".
TEST_F(CsvLoggerTest, RowsHaveOneFieldPerColumn) {
  struct Case {
    std::vector<std::string> columns, values;
    std::string header, row;
  } cases[] = {
      {{"a", "b", "c"}, {"1"}, "timestamp,app,event,a,b,c", "T,app,ev,1,,"},
      {{"a", "b"}, {"1", "2", "3"}, "timestamp,app,event,a,b", "T,app,ev,1,2"},
      {{}, {"1"}, "timestamp,app,event", "T,app,ev"},
      {{"a", "b"}, {"1,5", "x"}, "timestamp,app,event,a,b", "T,app,ev,1,5,x"},  // not quoted
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case needs a file of its own, because a file left with another case's header would be
    // refused.
    const std::string path = "cols" + std::to_string(n++) + ".csv";
    PvCsvLogger l;
    ASSERT_EQ(l.open(path, "app", c.columns, err), PvCsvOpen::kOpened) << err;
    EXPECT_EQ(l.header(), c.header);
    l.log(c.values, "ev");
    // The row is read back before close(), so log() has to push each row out to the file itself.
    EXPECT_EQ(rows_of(read_file(path)), c.header + "\n" + c.row + "\n");
  }
}

TEST_F(CsvLoggerTest, ShutdownRowIsWrittenOnce) {
  ASSERT_EQ(logger.open("run.csv", "quorvel", kColumns, err), PvCsvOpen::kOpened) << err;
  logger.log({"7"}, "sample");
  logger.close();
  // A second close() must add no second shutdown row, and a log() after it must be ignored, since
  // fp is null by then.
  logger.close();
  logger.log({"8"}, "sample");
  EXPECT_EQ(rows_of(read_file("run.csv")), kHeader + "\nT,quorvel,sample,7\nT,quorvel,shutdown,\n");
  EXPECT_TRUE(logger.closed);
  EXPECT_EQ(logger.fp, nullptr);

  {
    PvCsvLogger left_open;
    ASSERT_EQ(left_open.open("dtor.csv", "quorvel", kColumns, err), PvCsvOpen::kOpened) << err;
  }
  EXPECT_EQ(rows_of(read_file("dtor.csv")), kHeader + "\nT,quorvel,shutdown,\n")
      << "the destructor closes";
}

TEST_F(CsvLoggerTest, UnopenableFileIsReportedWithTheSystemsReason) {
  // A regular file in the place of a parent directory makes the open fail with ENOTDIR, even for
  // root, whom file permissions would not stop.
  write_file("blocker", "a file where the directory would be\n");
  EXPECT_EQ(logger.open("blocker/run.csv", "quorvel", kColumns, err), PvCsvOpen::kCannotOpen);
  EXPECT_EQ(err,
            std::string("cannot open logging file blocker/run.csv: ") + std::strerror(ENOTDIR));
  EXPECT_EQ(logger.fp, nullptr);
  EXPECT_TRUE(logger.closed);
}

// A header that does not reach the disk would leave a file every later run
// refuses, so it fails the open instead of passing as a working log.
TEST_F(CsvLoggerTest, HeaderThatCannotBeWrittenFailsTheOpen) {
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Only the soft limit is lowered. An unprivileged process could not raise a lowered hard limit
  // again afterwards.
  rlimit tiny = old;
  tiny.rlim_cur = 8;
  // Going over the file size limit raises SIGXFSZ, which ends the process by default. With it
  // ignored, the write fails with EFBIG instead. The header and its line feed take 34 bytes, well
  // over the 8 allowed.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  // The result is only stored here and checked once the limit is back, because the limit would
  // also hit test output that goes to a file.
  bool opened = logger.open("big.csv", "quorvel", kColumns, err) == PvCsvOpen::kOpened;
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(opened);
  EXPECT_EQ(err, std::string("cannot open logging file big.csv: ") + std::strerror(EFBIG));
  EXPECT_EQ(logger.fp, nullptr);
  EXPECT_TRUE(logger.closed);
}

}  // namespace
