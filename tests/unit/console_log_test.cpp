// The console's CSV log on real files: header check, appending, the
// shutdown row, and files that must be refused untouched.
#include "console_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "stamps.h"
#include "temp_dir.h"

namespace {

const std::string kHeader = "timestamp,app,event,allocated_fds,unused_fds,max_fds\n";

class ConsoleLogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(chdir(dir.path().c_str()), 0); }

  // One run's log: the sample row at the start, the shutdown row at the end.
  Result run_logging(const std::string& path) {
    Result r;
    PvCsvLogger log;
    const bool opened = open_console_log(log, path, r);
    EXPECT_EQ(opened, r.code == 0) << path;
    return r;
  }
  TempDir dir;
};

TEST_F(ConsoleLogTest, EachRunAppendsASampleAndAShutdownRow) {
  write_file("crlf.csv", "timestamp,app,event,allocated_fds,unused_fds,max_fds\r\nold\n");
  write_file("empty.csv", "");
  // A log cut short after its last row still gets whole lines.
  write_file("unfinished.csv", kHeader + "2024-01-01T00:00:00Z,quorvel,sample,,,");
  for (const char* path : {"logs/new.csv", "./crlf.csv", "empty.csv", "unfinished.csv"}) {
    EXPECT_TRUE(run_logging(path).err.empty()) << path;
    EXPECT_TRUE(run_logging(path).err.empty()) << path;
  }
  const std::string two_runs = "T,quorvel,sample,,,\nT,quorvel,shutdown,,,\n"
                               "T,quorvel,sample,,,\nT,quorvel,shutdown,,,\n";
  EXPECT_EQ(rows_of(read_file("logs/new.csv")), kHeader + two_runs);
  EXPECT_EQ(rows_of(read_file("crlf.csv")),
            "timestamp,app,event,allocated_fds,unused_fds,max_fds\r\nold\n" + two_runs);
  EXPECT_EQ(rows_of(read_file("empty.csv")), kHeader + two_runs);
  EXPECT_EQ(rows_of(read_file("unfinished.csv")), kHeader + "T,quorvel,sample,,,\n" + two_runs);
}

TEST_F(ConsoleLogTest, RefusedFilesAreLeftAsTheyWere) {
  const std::string window_log =
      "timestamp,app,event,allocated_fds\r\n2024-01-01T00:00:00Z,quorvel,sample,7\n";
  write_file("window.csv", window_log);
  ASSERT_EQ(mkfifo("fifo.csv", 0666), 0);
  std::filesystem::create_directories("taken.csv");
  write_file("plain", "x");
  struct Case {
    const char* path;
    std::string message;
  } cases[] = {
      {"window.csv",
       "quorvel: error: logging file window.csv exists with different header "
       "'timestamp,app,event,allocated_fds', expected "
       "'timestamp,app,event,allocated_fds,unused_fds,max_fds'; refusing to append/truncate"},
      // Opening a FIFO would wait for a writer for ever.
      {"fifo.csv", "quorvel: error: logging file fifo.csv is not a regular file; refusing to append"},
      {"taken.csv", "quorvel: error: cannot open logging file taken.csv"},
      {"plain/sub/run.csv", "quorvel: error: cannot open logging file plain/sub/run.csv"},
  };
  for (const Case& c : cases) {
    Result r = run_logging(c.path);
    EXPECT_EQ(r.code, 2) << c.path;
    EXPECT_EQ(r.err, std::vector<std::string>{c.message});
  }
  EXPECT_EQ(read_file("window.csv"), window_log);
  EXPECT_EQ(std::filesystem::status("fifo.csv").type(), std::filesystem::file_type::fifo);
  EXPECT_EQ(read_file("plain"), "x");
}

}  // namespace
