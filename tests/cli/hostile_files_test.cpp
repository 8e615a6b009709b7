// Names that are not what they seem, at every file the program writes: the
// textfile, the screenshot, the trend cache, the console log (these through
// the program) and the window's log (through its logger, as the window
// opens it). Each case plants one thing at the name, runs under a watchdog
// and checks the exit code, the message and that nothing in the name's
// folder changed but what the case allows; a full and a read-only file
// system are small tmpfs mounts in the test's own mount namespace.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "csv_logger.h"
#include "harness.h"
#include "png.h"
#include "report.h"
#include "small_fs.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

enum class Target { kTextfile, kScreenshot, kTrendCache, kConsoleLog, kWindowLog };
enum class Plant {
  kFifo,
  kDirectory,
  kLinkToVictim,
  kLinkToFifo,
  kDangling,
  kDevice,
  kUnreadable,
  kFullFs,      // a regular file of the target's kind, on a full file system
  kReadOnlyFs,  // the same on a read-only one
};
// What stands at the name afterwards.
enum class After { kAsPlanted, kOurs };

struct HostileCase {
  const char* name;
  Target target;
  Plant plant;
  int code;  // the exit code (for the window's log and screenshot: the window's)
  After after;
  std::string err;  // standard error, "@" standing for the name as given
  bool on_wine = false;  // Wine shows FIFOs and devices as such, links not
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

const char kVictimText[] = "precious\n";
const char kConsoleHeader[] = "timestamp,app,event,allocated_fds,unused_fds,max_fds";
const char kWindowHeader[] = "timestamp,app,event,allocated_fds";

std::string cannot_write(const std::string& why) { return "quorvel: error: cannot write @: " + why + "\n"; }
std::string shot_refused(const std::string& why) { return "error: cannot write screenshot @: " + why + "\n"; }
const std::string kShotFailed = "error: cannot write screenshot @\n";
const std::string kFifo = "a FIFO, not a regular file";
const std::string kLink = "a symbolic link, not a regular file";
const std::string kDevice = "a character device, not a regular file";
const std::string kConsoleNotRegular = "quorvel: error: logging file @ is not a regular file; refusing to append\n";
const std::string kConsoleCannotOpen = "quorvel: error: cannot open logging file @\n";
const std::string kWindowNotRegular = "error: logging file @ is not a regular file; refusing to append\n";
std::string window_cannot_open(const std::string& why) {
  return "error: cannot open logging file @: " + why + "\n";
}
std::string rows_lost(const std::string& why) {
  return "quorvel: warning: cannot write to logging file @: " + why + "; rows are being lost\n";
}
const char kNoSpace[] = "No space left on device";
const char kReadOnly[] = "Read-only file system";

using T = Target;
using P = Plant;
using A = After;
const std::vector<HostileCase> kHostileCases = {
    // The textfile is the user's name: only a regular file there is replaced.
    {"textfile_fifo", T::kTextfile, P::kFifo, 2, A::kAsPlanted, cannot_write(kFifo), true},
    {"textfile_directory", T::kTextfile, P::kDirectory, 2, A::kAsPlanted, cannot_write("Is a directory"), true},
    {"textfile_link", T::kTextfile, P::kLinkToVictim, 2, A::kAsPlanted, cannot_write(kLink)},
    {"textfile_link_to_fifo", T::kTextfile, P::kLinkToFifo, 2, A::kAsPlanted, cannot_write(kLink)},
    {"textfile_dangling", T::kTextfile, P::kDangling, 2, A::kAsPlanted, cannot_write(kLink)},
    {"textfile_device", T::kTextfile, P::kDevice, 2, A::kAsPlanted, cannot_write(kDevice), true},
    {"textfile_unreadable", T::kTextfile, P::kUnreadable, 0, A::kOurs, ""},
    {"textfile_full", T::kTextfile, P::kFullFs, 2, A::kAsPlanted, cannot_write(kNoSpace)},
    {"textfile_read_only", T::kTextfile, P::kReadOnlyFs, 2, A::kAsPlanted, cannot_write(kReadOnly)},
    // The screenshot likewise; the file system's own failures keep their
    // plain message.
    {"screenshot_fifo", T::kScreenshot, P::kFifo, 1, A::kAsPlanted, shot_refused(kFifo)},
    {"screenshot_directory", T::kScreenshot, P::kDirectory, 1, A::kAsPlanted, kShotFailed},
    {"screenshot_link", T::kScreenshot, P::kLinkToVictim, 1, A::kAsPlanted, shot_refused(kLink)},
    {"screenshot_link_to_fifo", T::kScreenshot, P::kLinkToFifo, 1, A::kAsPlanted, shot_refused(kLink)},
    {"screenshot_dangling", T::kScreenshot, P::kDangling, 1, A::kAsPlanted, shot_refused(kLink)},
    {"screenshot_device", T::kScreenshot, P::kDevice, 1, A::kAsPlanted, shot_refused(kDevice)},
    {"screenshot_unreadable", T::kScreenshot, P::kUnreadable, 0, A::kOurs, ""},
    {"screenshot_full", T::kScreenshot, P::kFullFs, 1, A::kAsPlanted, kShotFailed},
    {"screenshot_read_only", T::kScreenshot, P::kReadOnlyFs, 1, A::kAsPlanted, kShotFailed},
    // The cache is the program's own name: whatever stands there is no
    // history, and is replaced by the new cache (never written through);
    // only a directory stays. Every failure is silent.
    {"cache_fifo", T::kTrendCache, P::kFifo, 0, A::kOurs, ""},
    {"cache_directory", T::kTrendCache, P::kDirectory, 0, A::kAsPlanted, ""},
    {"cache_link", T::kTrendCache, P::kLinkToVictim, 0, A::kOurs, ""},
    {"cache_link_to_fifo", T::kTrendCache, P::kLinkToFifo, 0, A::kOurs, ""},
    {"cache_dangling", T::kTrendCache, P::kDangling, 0, A::kOurs, ""},
    {"cache_device", T::kTrendCache, P::kDevice, 0, A::kOurs, ""},
    {"cache_unreadable", T::kTrendCache, P::kUnreadable, 0, A::kOurs, ""},
    {"cache_full", T::kTrendCache, P::kFullFs, 0, A::kAsPlanted, ""},
    {"cache_read_only", T::kTrendCache, P::kReadOnlyFs, 0, A::kAsPlanted, ""},
    // The logs are the user's names: refused unless a log, never followed;
    // rows a full disk takes are lost with one warning and no other exit code.
    {"console_log_fifo", T::kConsoleLog, P::kFifo, 2, A::kAsPlanted, kConsoleNotRegular, true},
    {"console_log_directory", T::kConsoleLog, P::kDirectory, 2, A::kAsPlanted, kConsoleCannotOpen, true},
    {"console_log_link", T::kConsoleLog, P::kLinkToVictim, 2, A::kAsPlanted, kConsoleNotRegular},
    {"console_log_link_to_fifo", T::kConsoleLog, P::kLinkToFifo, 2, A::kAsPlanted, kConsoleNotRegular},
    {"console_log_dangling", T::kConsoleLog, P::kDangling, 2, A::kAsPlanted, kConsoleNotRegular},
    {"console_log_device", T::kConsoleLog, P::kDevice, 2, A::kAsPlanted, kConsoleNotRegular, true},
    {"console_log_unreadable", T::kConsoleLog, P::kUnreadable, 2, A::kAsPlanted, kConsoleCannotOpen},
    {"console_log_full", T::kConsoleLog, P::kFullFs, 0, A::kAsPlanted, rows_lost(kNoSpace)},
    {"console_log_read_only", T::kConsoleLog, P::kReadOnlyFs, 2, A::kAsPlanted, kConsoleCannotOpen},
    {"window_log_fifo", T::kWindowLog, P::kFifo, 2, A::kAsPlanted, kWindowNotRegular},
    {"window_log_directory", T::kWindowLog, P::kDirectory, 2, A::kAsPlanted, window_cannot_open("Is a directory")},
    {"window_log_link", T::kWindowLog, P::kLinkToVictim, 2, A::kAsPlanted, kWindowNotRegular},
    {"window_log_link_to_fifo", T::kWindowLog, P::kLinkToFifo, 2, A::kAsPlanted, kWindowNotRegular},
    {"window_log_dangling", T::kWindowLog, P::kDangling, 2, A::kAsPlanted, kWindowNotRegular},
    {"window_log_device", T::kWindowLog, P::kDevice, 2, A::kAsPlanted, kWindowNotRegular},
    {"window_log_unreadable", T::kWindowLog, P::kUnreadable, 2, A::kAsPlanted, window_cannot_open("Permission denied")},
    {"window_log_full", T::kWindowLog, P::kFullFs, 0, A::kAsPlanted, rows_lost(kNoSpace)},
    {"window_log_read_only", T::kWindowLog, P::kReadOnlyFs, 2, A::kAsPlanted, window_cannot_open(kReadOnly)},
};

std::string with_path(std::string text, const std::string& path) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, path);
  return text;
}

// What a target of this kind holds before the case, on the file systems
// that are full or read-only.
std::string earlier_content(Target t) {
  switch (t) {
    case T::kTextfile: return "# an earlier report\n";
    case T::kScreenshot: return pv_encode_png_rgb(1, 1, {1, 2, 3});
    case T::kTrendCache: return "999999999 1\n";
    case T::kConsoleLog: return full_page_log(kConsoleHeader);
    case T::kWindowLog: return full_page_log(kWindowHeader);
  }
  return "";
}

// Puts `plant` at `path`; the victim of a link sits beside it.
void plant_at(Plant plant, const std::string& path, Target target) {
  const std::string dir = fs::path(path).parent_path().string();
  switch (plant) {
    case P::kFifo: ASSERT_EQ(0, mkfifo(path.c_str(), 0666)); break;
    case P::kDirectory: fs::create_directories(path + "/inside"); break;
    case P::kLinkToVictim:
      write_file(dir + "/victim", kVictimText);
      fs::create_symlink("victim", path);
      break;
    case P::kLinkToFifo:
      ASSERT_EQ(0, mkfifo((dir + "/victim.fifo").c_str(), 0666));
      fs::create_symlink("victim.fifo", path);
      break;
    case P::kDangling: fs::create_symlink("nowhere", path); break;
    // /dev/zero's numbers, in a folder of the test's own: a reader that
    // followed it would never see an end.
    case P::kDevice: ASSERT_EQ(0, mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5))); break;
    case P::kUnreadable:
      write_file(path, kVictimText);
      ASSERT_EQ(0, chmod(path.c_str(), 0));
      break;
    case P::kFullFs:
    case P::kReadOnlyFs: write_file(path, earlier_content(target)); break;
  }
}

// Every entry of a folder (and of its folders) with its type and, for
// regular files, its content: what "nothing else changed" compares.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::string& dir) {
  Snapshot s;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const fs::file_type type = e.symlink_status().type();
    std::string what = std::to_string(static_cast<int>(type));
    if (type == fs::file_type::regular) what += ":" + read_file(e.path().string()).value_or("?");
    if (type == fs::file_type::symlink) what += ":" + fs::read_symlink(e.path()).string();
    s[fs::relative(e.path(), dir).string()] = what;
  }
  return s;
}

// The window's outcome of its log at `path`, as the window reports it: the
// open's refusal (exit 2), or one sample and the shutdown row, with the
// warning when rows are lost (exit 0).
Outcome window_log_outcome(const std::string& path) {
  Outcome o;
  PvCsvLogger log;
  std::string err;
  if (log.open(path, "quorvel", {"allocated_fds"}, err) != PvCsvOpen::kOpened) {
    o.err = "error: " + err + "\n";
    o.code = 2;
    return o;
  }
  const bool written = log.log({"1"}, "sample");
  if (!written) o.err = log.lost_rows_message() + "\n";
  if (!log.close() && written) o.err = log.lost_rows_message() + "\n";
  o.code = 0;
  return o;
}

// The window's outcome of a screenshot to `path`: exit 1 with its message
// when it cannot be written.
Outcome screenshot_outcome(const std::string& path) {
  Outcome o;
  std::string err;
  o.code = pv_write_png_rgb(path, 2, 1, {10, 20, 30, 40, 50, 60}, err) ? 0 : 1;
  if (o.code != 0) o.err = "error: " + err + "\n";
  return o;
}

class HostileFile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileFile, OneMessageNoHangNothingElseChanged) {
  const HostileCase& c = GetParam();
  const bool special_fs = c.plant == P::kFullFs || c.plant == P::kReadOnlyFs;
  if (under_runner() && !c.on_wine)
    GTEST_SKIP() << "Wine shows a link as what it leads to, and its server opens files outside "
                    "this test's mounts";
  if (c.plant == P::kUnreadable && geteuid() == 0) GTEST_SKIP() << "root reads every file";
  if (c.plant == P::kDevice && geteuid() != 0) GTEST_SKIP() << "needs root to make a device node";
  if (special_fs && !private_mounts_failure().empty())
    GTEST_SKIP() << "no file system of the test's own: " << private_mounts_failure();

  Sandbox sb;
  TempDir scratch;
  // The folder the name lives in: a small file system of its own for the
  // full and read-only cases.
  const std::string mount_dir = scratch / "fs";
  std::unique_ptr<SmallFs> small;
  if (special_fs) {
    small = std::make_unique<SmallFs>(mount_dir);
    ASSERT_TRUE(small->mounted()) << std::strerror(errno);
  }
  const std::string home = special_fs ? mount_dir : sb.home();
  const std::string cache = home + "/.cache/plendor/quorvel.cache";
  const std::string place = special_fs ? mount_dir : sb.cwd();
  std::string path, given;
  switch (c.target) {
    case T::kTextfile: path = place + "/t.prom", given = special_fs ? path : "t.prom"; break;
    case T::kConsoleLog: path = place + "/c.csv", given = special_fs ? path : "c.csv"; break;
    case T::kTrendCache: path = given = cache; break;
    case T::kScreenshot: path = given = (special_fs ? mount_dir : scratch.path()) + "/s.png"; break;
    case T::kWindowLog: path = given = (special_fs ? mount_dir : scratch.path()) + "/w.csv"; break;
  }
  const std::string dir = fs::path(path).parent_path().string();
  fs::create_directories(dir);
  ASSERT_NO_FATAL_FAILURE(plant_at(c.plant, path, c.target));
  if (c.plant == P::kFullFs) small->fill();
  if (c.plant == P::kReadOnlyFs) {
    ASSERT_TRUE(small->make_read_only()) << std::strerror(errno);
  }
  const Snapshot before = snapshot(dir);

  Outcome o;
  if (c.target == T::kWindowLog) {
    o = window_log_outcome(path);
  } else if (c.target == T::kScreenshot) {
    o = screenshot_outcome(path);
  } else {
    std::vector<std::string> args = {"--logic", "run", "-n", "3", "--trend"};
    if (c.target == T::kConsoleLog) args = {"--logic", "run", "--logging", given, "-n", "3"};
    if (c.target == T::kTextfile) args = {"--logic", "run", "--textfile", given, "-n", "3"};
    auto run = sb.start(args, {{"HOME", home}});
    o = run->finish(std::chrono::seconds(30));
    ASSERT_FALSE(o.timed_out) << "the run hung";
    if (o.code == 0 && c.target != T::kTextfile) {
      const std::string why =
          check_scan(o.out, ScanShape{3, c.target == T::kTrendCache ? Trend::New : Trend::None});
      EXPECT_TRUE(why.empty()) << why;
    } else {
      EXPECT_EQ("", o.out);
    }
  }
  EXPECT_EQ(c.code, o.code);
  EXPECT_EQ(with_path(c.err, given), o.err);

  Snapshot after = snapshot(dir);
  if (c.after == A::kOurs) {
    EXPECT_EQ(fs::file_type::regular, fs::symlink_status(path).type());
    const std::string text = read_file(path).value_or("");
    if (c.target == T::kTrendCache) {
      EXPECT_GE(split_lines(text).size(), static_cast<size_t>(kIdleProcesses)) << text;
    } else {
      EXPECT_EQ(0u, text.find(c.target == T::kTextfile ? "# HELP " : "\x89PNG")) << text;
    }
    const std::string name = fs::path(path).filename().string();
    after.erase(name);
    Snapshot rest = before;
    rest.erase(name);
    // A link's victim and everything else stay as they were.
    EXPECT_EQ(rest, after);
  } else {
    EXPECT_EQ(before, after);
  }
}

INSTANTIATE_TEST_SUITE_P(Cli, HostileFile, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                           return info.param.name;
                         });

// Runs killed at every moment of their write leave no temporary beside the
// textfile or the cache that outlives the next run once it is stale.
TEST(KilledRuns, LeaveNoStaleTemporary) {
  Sandbox sb;
  const std::string textfile = sb.cwd() + "/q.prom";
  const std::string cache_dir = sb.home() + "/.cache/plendor";
  const std::vector<std::string> args = {"--logic", "run", "--textfile", "q.prom", "--trend",
                                         "-n", "100000"};
  ASSERT_EQ(0, sb.run(args).code);
  // A different moment each time, from the start to past the write (a run
  // under Wine starts a few hundred milliseconds later).
  const int kills = under_runner() ? 20 : 60, span_ms = under_runner() ? 400 : 30;
  for (int i = 0; i < kills; ++i) {
    auto run = sb.start(args);
    run->collect_until([] { return false; }, std::chrono::milliseconds(i * 37 % span_ms));
    kill(run->pid(), SIGKILL);
    run->finish(std::chrono::seconds(30));
  }
  auto leftovers = [&] {
    std::vector<std::string> names;
    for (const std::string& d : {sb.cwd(), cache_dir})
      for (const auto& e : fs::directory_iterator(d)) {
        const std::string name = e.path().filename().string();
        if (name != "q.prom" && name != "quorvel.cache") names.push_back(name);
      }
    return names;
  };
  // Whatever a kill left (where temporaries are named, or in the moment
  // between naming one and renaming it) is a minute old at the next run,
  // which removes it.
  for (const std::string& name : leftovers())
    for (const std::string& d : {sb.cwd(), cache_dir})
      if (fs::exists(d + "/" + name))
        fs::last_write_time(d + "/" + name, fs::file_time_type::clock::now() - std::chrono::minutes(2));
  const Outcome o = sb.run(args);
  EXPECT_EQ(0, o.code) << o.err;
  EXPECT_EQ(std::vector<std::string>{}, leftovers());
  EXPECT_EQ(0u, read_file(textfile).value_or("").find("# HELP "));
}

// Names at the edges of what a folder holds: the longest base name takes
// its temporary beside it, and a name ending in "/" names a folder.
TEST(TextfileNames, LongestBaseNameIsWrittenAndAFolderNameIsClearlyRefused) {
  Sandbox sb;
  const std::string longest(250, 'q');
  const Outcome o = sb.run({"--textfile", longest, "-n", "1"});
  EXPECT_EQ(0, o.code) << o.err;
  EXPECT_EQ(0u, read_file(sb.cwd() + "/" + longest).value_or("").find("# HELP "));
  fs::create_directory(sb.cwd() + "/d");
  for (const std::string& name : {std::string("d/"), std::string("missing/")}) {
    const Outcome refused = sb.run({"--textfile", name, "-n", "1"});
    EXPECT_EQ(2, refused.code);
    EXPECT_EQ("quorvel: error: cannot write " + name + ": Is a directory\n", refused.err);
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(sb.cwd())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"d", longest}), names);
}

// A HOME so long that the cache's path does not fit: no cache at all, never
// one under a cut, wrong name.
TEST(TrendCachePath, ThatDoesNotFitGivesNoCache) {
  if (under_runner()) GTEST_SKIP() << "Windows paths end far shorter";
  Sandbox sb;
  std::string home = sb.home();
  while (home.size() < 1000) home += "/" + std::string(std::min<size_t>(200, 1000 - home.size()), 'h');
  fs::create_directories(home);
  for (int run = 0; run < 2; ++run) {
    const Outcome o = sb.run({"--logic", "run", "--trend", "-n", "3"}, {{"HOME", home}});
    EXPECT_EQ(0, o.code) << o.err;
    const std::string why = check_scan(o.out, ScanShape{3, Trend::New});
    EXPECT_TRUE(why.empty()) << why;
  }
  EXPECT_TRUE(fs::is_empty(home)) << "a cache under a cut name";
}

// A cache that another user owns is no history, however right its lines;
// the same file of our own is. (Under Wine another Linux user's file has an
// owner that is not ours too.)
TEST(TrendCacheOwner, AnotherUsersCacheIsNoHistory) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the cache to another user";
  Decoy held({"qv-owned", 6, -1});
  Sandbox sb;
  const std::string pid = std::to_string(held.pid());
  struct Owner {
    uid_t uid;
    bool history;
  };
  for (const Owner& owner : {Owner{65534, false}, Owner{geteuid(), true}}) {
    SCOPED_TRACE(owner.uid);
    write_file(sb.trend_cache(), pid + " 3\n");
    ASSERT_EQ(0, chown(sb.trend_cache().c_str(), owner.uid, 0));
    const Outcome o = sb.run({"--trend", "-p", pid});
    ASSERT_EQ(0, o.code) << o.err;
    const Report r = parse_report(o.out);
    ASSERT_EQ(1u, r.rows.size()) << o.out;
    EXPECT_EQ(expected_trend(r.rows[0].fds, owner.history ? 3 : -1), r.rows[0].trend);
  }
}

}  // namespace
}  // namespace cli
