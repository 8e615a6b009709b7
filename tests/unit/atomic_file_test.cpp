// Whole-file replacement: a reader sees the old text or the new, never a
// part; what stands at the name is refused or replaced, never written
// through; no temporary stays behind.
#include "atomic_file.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

constexpr PvReplaced kDone = PvReplaced::kDone;

TEST(ReplaceFile, WritesTheTextWithTheModeAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string path = dir / "f";
  std::string err;
  ASSERT_EQ(kDone, pv_replace_file(path, "one\n", 0640, err)) << err;
  ASSERT_EQ(kDone, pv_replace_file(path, "two\n", 0604, err)) << err;
  EXPECT_EQ(read_file(path), "two\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"f"}));
}

// A link (to a victim, to a device, to nothing) and a FIFO: a name the user
// gave is refused and left as it is; a name of the program's own is
// replaced by the new file. Neither ever writes through to the victim.
TEST(ReplaceFile, WhatIsNotARegularFileIsRefusedOrReplacedNeverWrittenThrough) {
  struct Plant {
    const char* name;
    std::string reason;
  };
  const std::vector<Plant> plants = {{"link", "a symbolic link, not a regular file"},
                                     {"dangling", "a symbolic link, not a regular file"},
                                     {"full", "a symbolic link, not a regular file"},
                                     {"fifo", "a FIFO, not a regular file"}};
  TempDir dir;
  write_file(dir / "victim", "precious\n");
  std::filesystem::create_symlink(dir / "victim", dir / "link");
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
  std::filesystem::create_symlink("/dev/full", dir / "full");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  for (const Plant& p : plants) {
    const auto planted = std::filesystem::symlink_status(dir / p.name).type();
    std::string err;
    EXPECT_EQ(PvReplaced::kRefused, pv_replace_file(dir / p.name, "new\n", 0600, err)) << p.name;
    EXPECT_EQ(p.reason, err);
    EXPECT_EQ(planted, std::filesystem::symlink_status(dir / p.name).type()) << p.name;
    ASSERT_EQ(kDone, pv_replace_file(dir / p.name, "new\n", 0600, err, PvReplaceAt::kAnyFile))
        << p.name << ": " << err;
    EXPECT_EQ(std::filesystem::symlink_status(dir / p.name).type(),
              std::filesystem::file_type::regular) << p.name;
    EXPECT_EQ(read_file(dir / p.name), "new\n") << p.name;
  }
  EXPECT_EQ(read_file(dir / "victim"), "precious\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"victim", "link", "dangling", "full", "fifo"}));
}

TEST(ReplaceFile, FailureLeavesTheNameAsItWasAndSaysWhy) {
  TempDir dir;
  std::filesystem::create_directories(dir / "d/inside");
  struct Case {
    std::string path, reason;
  };
  const std::vector<Case> cases = {{dir / "d", "Is a directory"},
                                   {dir / "d/", "Is a directory"},
                                   {dir / "missing/", "Is a directory"},
                                   {dir / "missing/f", "No such file or directory"}};
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(PvReplaced::kFailed, pv_replace_file(c.path, "x\n", 0600, err)) << c.path;
    EXPECT_EQ(c.reason, err) << c.path;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "d/inside"));
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"d"}));
}

// The temporary's name is cut to fit beside a target whose own name is as
// long as a name may be, even when that name is multibyte text.
TEST(ReplaceFile, TargetsWithTheLongestNamesAreWritten) {
  TempDir dir;
  std::string wide;
  while (wide.size() + 3 <= 255) wide += "\xe2\x96\xb2";  // U+25B2, three bytes
  for (const std::string& name : {std::string(255, 'n'), std::string(250, 'n'), wide}) {
    std::string err;
    ASSERT_EQ(kDone, pv_replace_file(dir / name, "x\n", 0600, err)) << name.size() << ": " << err;
    EXPECT_EQ(read_file(dir / name), "x\n");
  }
  EXPECT_EQ(names_in(dir).size(), 3u);
}

// Temporaries that a killed run left beside the target go at the next
// write once they are a minute old; fresh ones (a live run's) and files
// that only look alike stay.
TEST(ReplaceFile, StaleTemporariesOfTheTargetAreRemoved) {
  TempDir dir;
  const std::set<std::string> stale = {".q.prom.Ab3dE9", ".q.prom.zzzzzz"};
  const std::set<std::string> kept = {".q.prom.fresh1", ".q.prom.Ab3dE", ".q.prom.Ab3dE9x",
                                      ".other.prom.Ab3dE9", "q.prom.Ab3dE9"};
  for (const std::string& name : stale) write_file(dir / name, "old\n");
  for (const std::string& name : kept) write_file(dir / name, "old\n");
  for (const std::string& name : kept) {
    if (name == ".q.prom.fresh1") continue;
    std::filesystem::last_write_time(dir / name, std::filesystem::file_time_type::clock::now() -
                                                     std::chrono::minutes(5));
  }
  for (const std::string& name : stale)
    std::filesystem::last_write_time(dir / name, std::filesystem::file_time_type::clock::now() -
                                                     std::chrono::minutes(5));
  std::string err;
  ASSERT_EQ(kDone, pv_replace_file(dir / "q.prom", "new\n", 0644, err)) << err;
  std::set<std::string> want = kept;
  want.insert("q.prom");
  EXPECT_EQ(names_in(dir), want);
}

// Without /proc an unnamed file can be named for the rename only through
// its descriptor, which kernels before 6.10 allow only with a capability:
// there the temporary is named from the start. Either way the file is
// written and no temporary stays behind.
TEST(ReplaceFile, WithoutAWayToNameUnnamedFilesANamedTemporaryIsUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hide /proc from a child";
  TempDir dir;
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A mount namespace of the child's own, with an empty /proc.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/proc", "tmpfs", 0, "size=4k") != 0)
      _exit(3);
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(4);
    std::string err;
    _exit(pv_replace_file(dir / "f", "named\n", 0644, err) == kDone ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no mount namespace for the child";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(dir / "f"), "named\n");
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"f"}));
}

// Writers racing over one name while a reader keeps reading it: every read
// is one writer's whole text.
TEST(ReplaceFile, ConcurrentWritersLeaveOneWholeText) {
  TempDir dir;
  const std::string path = dir / "f";
  std::string err;
  ASSERT_EQ(kDone, pv_replace_file(path, std::string(100000, '-'), 0600, err)) << err;
  constexpr int kWriters = 8;
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const std::string text(100000, static_cast<char>('a' + w));
      std::string why;
      for (int i = 0; i < 50; ++i)
        if (pv_replace_file(path, text, 0600, why) != kDone) _exit(1);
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
