// The trend cache file: location, lookup and the guarded rewrite.
#include "trend_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "temp_dir.h"

namespace {

std::vector<Proc> rows_of(std::initializer_list<std::pair<int, int>> counts) {
  std::vector<Proc> rows;
  for (auto [pid, fds] : counts) {
    Proc p;
    p.pid = pid;
    p.fds = fds;
    rows.push_back(p);
  }
  return rows;
}

size_t names_in(const TempDir& dir) {
  size_t n = 0;
  for (auto it = std::filesystem::directory_iterator(dir.path());
       it != std::filesystem::directory_iterator(); ++it)
    ++n;
  return n;
}

TEST(TrendCachePath, FollowsHome) {
  const char* saved = std::getenv("HOME");
  std::string old = saved ? saved : "";
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(trend_cache_path(), "/home/someone/.cache/plendor/quorvel.cache");
  setenv("HOME", "", 1);
  EXPECT_EQ(trend_cache_path(), "/.cache/plendor/quorvel.cache");
  // A path that does not fit is no path, never a cut one.
  const size_t suffix = std::string("/.cache/plendor/quorvel.cache").size();
  setenv("HOME", std::string(1023 - suffix, 'h').c_str(), 1);
  EXPECT_EQ(trend_cache_path().size(), 1023u);
  setenv("HOME", std::string(1024 - suffix, 'h').c_str(), 1);
  EXPECT_EQ(trend_cache_path(), "");
  unsetenv("HOME");
  EXPECT_EQ(trend_cache_path(), "/tmp/quorvel.cache");
  if (saved) setenv("HOME", old.c_str(), 1);
}

TEST(TrendCacheLoad, FirstMatchingLineWinsAndBadLinesAreSkipped) {
  TempDir dir;
  std::string cache = dir / "c";
  write_file(cache, "7\n12 30 extra words\nnot a line\n5 40\n12 99\n-3 4\n8 12345678901");
  EXPECT_EQ(trend_cache_load(cache), (TrendHistory{{12, 30}, {5, 40}, {-3, 4}, {8, 12345678901}}));
  EXPECT_TRUE(trend_cache_load(dir / "missing").empty());
}

// Only what would be written is read: a link, a FIFO or somebody else's
// file in the cache's place is no history, and reading it never waits.
TEST(TrendCacheLoad, OnlyARegularFileOfOurOwnIsHistory) {
  TempDir dir;
  std::string victim = dir / "victim";
  write_file(victim, "1 5\n");
  std::string link = dir / "link";
  std::filesystem::create_symlink(victim, link);
  std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  EXPECT_EQ(trend_cache_load(victim), (TrendHistory{{1, 5}}));
  EXPECT_TRUE(trend_cache_load(link).empty());
  EXPECT_TRUE(trend_cache_load(fifo).empty());
  if (geteuid() == 0) {
    ASSERT_EQ(chown(victim.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(trend_cache_load(victim).empty());
  }
}

TEST(TrendCacheWrite, CreatesDirectoriesAndReplacesTheFile) {
  TempDir dir;
  std::string cache = dir / "a/b/quorvel.cache";
  trend_cache_write(cache, rows_of({{3, 30}, {1, 10}}));
  EXPECT_EQ(read_file(cache), "3 30\n1 10\n");
  trend_cache_write(cache, rows_of({{2, 5}}));
  EXPECT_EQ(read_file(cache), "2 5\n");
}

// A run that looked at a few processes only keeps the others' history.
TEST(TrendCacheWrite, KeptHistoryFollowsTheRowsOfAFilteredRun) {
  TempDir dir;
  std::string cache = dir / "quorvel.cache";
  trend_cache_write(cache, rows_of({{7, 70}, {3, 31}}), TrendHistory{{9, 90}, {3, 30}, {1, 10}});
  EXPECT_EQ(read_file(cache), "7 70\n3 31\n1 10\n9 90\n");
}

TEST(TrendCacheWrite, DirectoryInThePlaceOfTheFileIsLeftAlone) {
  TempDir dir;
  std::string cache = dir / "quorvel.cache";
  std::filesystem::create_directories(cache + "/inside");
  trend_cache_write(cache, rows_of({{1, 1}}));
  EXPECT_TRUE(std::filesystem::is_directory(cache + "/inside"));
}

// Without HOME the cache lives in /tmp, where anyone can plant a name first:
// whatever is planted is replaced by our own file, never written through.
TEST(TrendCacheWrite, PlantedLinkOrFifoIsReplacedAndTheVictimKept) {
  TempDir dir;
  std::string victim = dir / "victim";
  write_file(victim, "precious\n");
  std::string linked = dir / "linked.cache";
  std::filesystem::create_symlink(victim, linked);
  std::string fifo = dir / "fifo.cache";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  for (const std::string& cache : {linked, fifo}) {
    trend_cache_write(cache, rows_of({{1, 1}}));  // returns instead of waiting for a reader
    EXPECT_EQ(std::filesystem::symlink_status(cache).type(), std::filesystem::file_type::regular)
        << cache;
    EXPECT_EQ(read_file(cache), "1 1\n");
    EXPECT_EQ(trend_cache_load(cache), (TrendHistory{{1, 1}}));
  }
  EXPECT_EQ(read_file(victim), "precious\n");
  EXPECT_EQ(names_in(dir), 3u) << "a temporary file was left behind";
}

// In a sticky directory such as /tmp another user's file at the name stays
// theirs: the run that is not root cannot replace it and leaves nothing.
TEST(TrendCacheWrite, FileOfAnotherUserInAStickyDirectoryIsLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
  std::string cache = dir / "quorvel.cache";
  write_file(cache, "theirs\n");
  ASSERT_EQ(chown(cache.c_str(), 65534, 65534), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65533) != 0 || setuid(65533) != 0) _exit(3);
    trend_cache_write(cache, rows_of({{1, 1}}));
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(read_file(cache), "theirs\n");
  EXPECT_EQ(names_in(dir), 1u) << "a temporary file was left behind";
}

}  // namespace
