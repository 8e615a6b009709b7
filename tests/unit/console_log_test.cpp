// The console's CSV log on real files: header check, appending, switching
// files, the shutdown row.
#include "console_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "stamps.h"
#include "temp_dir.h"

namespace {

const std::string kHeader = "timestamp,app,event,allocated_fds,unused_fds,max_fds\n";

class ConsoleLogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(chdir(dir.path().c_str()), 0); }
  void TearDown() override { console_logic_log_close(); }
  TempDir dir;
};

TEST_F(ConsoleLogTest, NewFileInNewDirectoryGetsHeaderSampleAndShutdown) {
  Result r;
  EXPECT_TRUE(console_log_step("logs/run.csv", r));
  EXPECT_EQ(rows_of(read_file("logs/run.csv")), kHeader + "T,quorvel,sample,,,\n");
  EXPECT_TRUE(console_log_step("logs/run.csv", r));  // same file: stays open
  console_logic_log_close();
  console_logic_log_close();
  EXPECT_EQ(rows_of(read_file("logs/run.csv")),
            kHeader + "T,quorvel,sample,,,\nT,quorvel,sample,,,\nT,quorvel,shutdown,,,\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.err.empty());
}

TEST_F(ConsoleLogTest, ExistingHeaderIsKeptAndEmptyFileGetsOne) {
  write_file("crlf.csv", "timestamp,app,event,allocated_fds,unused_fds,max_fds\r\nold\n");
  write_file("empty.csv", "");
  Result r;
  EXPECT_TRUE(console_log_step("./crlf.csv", r));
  EXPECT_TRUE(console_log_step("empty.csv", r));  // closes crlf.csv with its shutdown row
  console_logic_log_close();
  EXPECT_EQ(rows_of(read_file("crlf.csv")),
            "timestamp,app,event,allocated_fds,unused_fds,max_fds\r\nold\n"
            "T,quorvel,sample,,,\nT,quorvel,shutdown,,,\n");
  EXPECT_EQ(rows_of(read_file("empty.csv")), kHeader + "T,quorvel,sample,,,\nT,quorvel,shutdown,,,\n");
}

TEST_F(ConsoleLogTest, OtherHeaderIsRefusedAndTheFileUntouched) {
  const std::string window_log = "timestamp,app,event,allocated_fds\r\n2024-01-01T00:00:00Z,quorvel,sample,7\n";
  write_file("window.csv", window_log);
  Result open_first;
  ASSERT_TRUE(console_log_step("kept.csv", open_first));

  Result r;
  EXPECT_FALSE(console_log_step("window.csv", r));
  EXPECT_EQ(r.code, 2);
  ASSERT_EQ(r.err.size(), 1u);
  EXPECT_EQ(r.err[0],
            "quorvel: error: logging file window.csv exists with different header "
            "'timestamp,app,event,allocated_fds', expected "
            "'timestamp,app,event,allocated_fds,unused_fds,max_fds'; refusing to append/truncate");
  EXPECT_EQ(read_file("window.csv"), window_log);

  console_logic_log_close();  // the earlier log stayed open
  EXPECT_EQ(rows_of(read_file("kept.csv")), kHeader + "T,quorvel,sample,,,\nT,quorvel,shutdown,,,\n");
}

TEST_F(ConsoleLogTest, PathBlockedByADirectoryCannotBeOpened) {
  Result first;
  ASSERT_TRUE(console_log_step("first.csv", first));
  std::filesystem::create_directories("taken.csv");
  write_file("plain", "x");
  for (const char* path : {"taken.csv", "plain/sub/run.csv"}) {
    Result r;
    EXPECT_FALSE(console_log_step(path, r));
    EXPECT_EQ(r.code, 2);
    ASSERT_EQ(r.err.size(), 1u);
    EXPECT_EQ(r.err[0], std::string("quorvel: error: cannot open logging file ") + path);
  }
  // Switching away from first.csv closed it with its shutdown row.
  EXPECT_EQ(rows_of(read_file("first.csv")), kHeader + "T,quorvel,sample,,,\nT,quorvel,shutdown,,,\n");
}

}  // namespace
