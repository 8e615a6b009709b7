// Whole-file replacement: a reader sees the old text or the new, never a
// part, and what stood at the name is replaced rather than written through.
#include "atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

std::set<std::string> names_in(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(ReplaceFile, WritesTheTextWithTheModeAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string path = dir / "f";
  std::string err;
  ASSERT_TRUE(pv_replace_file(path, "one\n", 0640, err)) << err;
  ASSERT_TRUE(pv_replace_file(path, "two\n", 0604, err)) << err;
  EXPECT_EQ(read_file(path), "two\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"f"}));
}

// A link to a victim, a FIFO with no reader and a device at the name are
// all replaced by the new file; the victim and the device stay as they were.
TEST(ReplaceFile, WhatStandsAtTheNameIsReplacedNeverWrittenThrough) {
  TempDir dir;
  write_file(dir / "victim", "precious\n");
  std::filesystem::create_symlink(dir / "victim", dir / "link");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/full", dir / "full");
  std::string err;
  for (const char* name : {"link", "fifo", "full"}) {
    ASSERT_TRUE(pv_replace_file(dir / name, "new\n", 0600, err)) << name << ": " << err;
    EXPECT_EQ(std::filesystem::symlink_status(dir / name).type(),
              std::filesystem::file_type::regular) << name;
    EXPECT_EQ(read_file(dir / name), "new\n") << name;
  }
  EXPECT_EQ(read_file(dir / "victim"), "precious\n");
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"victim", "link", "fifo", "full"}));
}

TEST(ReplaceFile, FailureLeavesTheNameAsItWasAndSaysWhy) {
  TempDir dir;
  std::filesystem::create_directories(dir / "d/inside");
  std::string err;
  EXPECT_FALSE(pv_replace_file(dir / "d", "x\n", 0600, err));
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "d/inside"));
  err.clear();
  EXPECT_FALSE(pv_replace_file(dir / "missing/f", "x\n", 0600, err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"d"}));
}

// Writers racing over one name while a reader keeps reading it: every read
// is one writer's whole text.
TEST(ReplaceFile, ConcurrentWritersLeaveOneWholeText) {
  TempDir dir;
  const std::string path = dir / "f";
  std::string err;
  ASSERT_TRUE(pv_replace_file(path, std::string(100000, '-'), 0600, err)) << err;
  constexpr int kWriters = 8;
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const std::string text(100000, static_cast<char>('a' + w));
      std::string why;
      for (int i = 0; i < 50; ++i)
        if (!pv_replace_file(path, text, 0600, why)) _exit(1);
      _exit(0);
    }
    writers.push_back(pid);
  }
  int reads = 0;
  for (bool running = true; running && reads < 100000; ++reads) {
    const std::optional<std::string> text = read_file(path);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->size(), 100000u);
    ASSERT_EQ(text->find_first_not_of(text->front()), std::string::npos) << "a mixed file";
    running = waitpid(writers.back(), nullptr, WNOHANG) == 0;
  }
  for (pid_t pid : writers) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"f"}));
}

}  // namespace
