// Files that are not what they seem, at the places the program reads and
// writes: the trend cache, the console log (through the program) and the
// window's log (through its logger). Each case plants one thing at the
// name, runs under a watchdog and checks the outcome, what stands at the
// name afterwards, and that the file a link points to kept every byte.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "csv_logger.h"
#include "harness.h"
#include "report.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

enum class Target { kTrendCache, kConsoleLog, kWindowLog };
enum class Plant { kFifo, kDirectory, kLinkToVictim, kDevice, kUnreadable, kLinkToFullDisk };
// kGoesOn: exit 0 (the logger opens); kRefused: exit 2 with the refusal
// (the logger refuses); kCannotOpen: exit 2, cannot open.
enum class Verdict { kGoesOn, kRefused, kCannotOpen };
// What stands at the name afterwards.
enum class After { kAsPlanted, kOurCache };

struct HostileCase {
  const char* name;
  Target target;
  Plant plant;
  Verdict verdict;
  After after;
  std::string err;  // the console's message, "@" standing for the path
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

const char kVictimText[] = "precious\n";
const std::string kNotRegular = "quorvel: error: logging file @ is not a regular file; refusing to append\n";
const std::string kOtherHeader =
    "quorvel: error: logging file @ exists with different header 'precious', expected "
    "'timestamp,app,event,allocated_fds,unused_fds,max_fds'; refusing to append/truncate\n";
const std::string kCannotOpen = "quorvel: error: cannot open logging file @\n";

using T = Target;
using P = Plant;
using V = Verdict;
using A = After;
const std::vector<HostileCase> kHostileCases = {
    // The cache: whatever stands at its name is no history, the run goes on
    // and then replaces the name with its own file; only a directory stays.
    {"cache_fifo", T::kTrendCache, P::kFifo, V::kGoesOn, A::kOurCache, ""},
    {"cache_directory", T::kTrendCache, P::kDirectory, V::kGoesOn, A::kAsPlanted, ""},
    {"cache_link", T::kTrendCache, P::kLinkToVictim, V::kGoesOn, A::kOurCache, ""},
    {"cache_device", T::kTrendCache, P::kDevice, V::kGoesOn, A::kOurCache, ""},
    {"cache_unreadable", T::kTrendCache, P::kUnreadable, V::kGoesOn, A::kOurCache, ""},
    {"cache_full_disk", T::kTrendCache, P::kLinkToFullDisk, V::kGoesOn, A::kOurCache, ""},
    // The console log is the user's own name: refused unless it is a log.
    {"console_log_fifo", T::kConsoleLog, P::kFifo, V::kRefused, A::kAsPlanted, kNotRegular},
    {"console_log_directory", T::kConsoleLog, P::kDirectory, V::kCannotOpen, A::kAsPlanted, kCannotOpen},
    {"console_log_link", T::kConsoleLog, P::kLinkToVictim, V::kRefused, A::kAsPlanted, kOtherHeader},
    {"console_log_device", T::kConsoleLog, P::kDevice, V::kRefused, A::kAsPlanted, kNotRegular},
    {"console_log_unreadable", T::kConsoleLog, P::kUnreadable, V::kCannotOpen, A::kAsPlanted, kCannotOpen},
    {"console_log_full_disk", T::kConsoleLog, P::kLinkToFullDisk, V::kRefused, A::kAsPlanted, kNotRegular},
    {"window_log_fifo", T::kWindowLog, P::kFifo, V::kRefused, A::kAsPlanted, ""},
    {"window_log_directory", T::kWindowLog, P::kDirectory, V::kCannotOpen, A::kAsPlanted, ""},
    {"window_log_link", T::kWindowLog, P::kLinkToVictim, V::kRefused, A::kAsPlanted, ""},
    {"window_log_device", T::kWindowLog, P::kDevice, V::kRefused, A::kAsPlanted, ""},
    {"window_log_unreadable", T::kWindowLog, P::kUnreadable, V::kCannotOpen, A::kAsPlanted, ""},
    {"window_log_full_disk", T::kWindowLog, P::kLinkToFullDisk, V::kRefused, A::kAsPlanted, ""},
};

std::string with_path(std::string text, const std::string& path) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, path);
  return text;
}

// Puts `plant` at `path`; `victim` is the file a link to a victim points to.
void plant_at(Plant plant, const std::string& path, const std::string& victim) {
  switch (plant) {
    case P::kFifo: ASSERT_EQ(0, mkfifo(path.c_str(), 0666)); break;
    case P::kDirectory: fs::create_directories(path + "/inside"); break;
    case P::kLinkToVictim: fs::create_symlink(victim, path); break;
    // /dev/zero's numbers: a reader that followed it would never see an end.
    case P::kDevice: ASSERT_EQ(0, mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5))); break;
    case P::kUnreadable:
      write_file(path, kVictimText);
      ASSERT_EQ(0, chmod(path.c_str(), 0));
      break;
    case P::kLinkToFullDisk: fs::create_symlink("/dev/full", path); break;
  }
}

fs::file_type planted_type(Plant plant) {
  switch (plant) {
    case P::kFifo: return fs::file_type::fifo;
    case P::kDirectory: return fs::file_type::directory;
    case P::kDevice: return fs::file_type::character;
    case P::kUnreadable: return fs::file_type::regular;
    case P::kLinkToVictim:
    case P::kLinkToFullDisk: return fs::file_type::symlink;
  }
  return fs::file_type::none;
}

class HostileFile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileFile, SoundOutcomeNoHangVictimKept) {
  const HostileCase& c = GetParam();
  if (under_runner()) GTEST_SKIP() << "FIFOs, device nodes and links are Linux's; Windows has none at a path";
  if (c.plant == P::kUnreadable && geteuid() == 0) GTEST_SKIP() << "root reads every file";
  if (c.plant == P::kDevice && geteuid() != 0) GTEST_SKIP() << "needs root to make a device node";
  Sandbox sb;
  TempDir window_dir;
  const std::string victim = sb.cwd() + "/victim";
  write_file(victim, kVictimText);
  const std::string path = c.target == T::kTrendCache   ? sb.trend_cache()
                           : c.target == T::kConsoleLog ? sb.cwd() + "/c.csv"
                                                        : window_dir / "w.csv";
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_NO_FATAL_FAILURE(plant_at(c.plant, path, victim));

  if (c.target == T::kWindowLog) {
    PvCsvLogger log;
    std::string err;
    const PvCsvOpen opened = log.open(path, "quorvel", {"allocated_fds"}, err);
    EXPECT_EQ(static_cast<int>(c.verdict), static_cast<int>(opened)) << err;
    EXPECT_EQ(c.verdict == V::kGoesOn, err.empty()) << err;
  } else {
    std::vector<std::string> args = {"--logic", "run", "-n", "3", "--trend"};
    if (c.target == T::kConsoleLog) args = {"--logic", "run", "--logging", "c.csv", "-n", "3"};
    auto run = sb.start(args);
    const Outcome& o = run->finish(std::chrono::seconds(20));
    ASSERT_FALSE(o.timed_out) << "the run hung";
    EXPECT_EQ(c.verdict == V::kGoesOn ? 0 : 2, o.code);
    EXPECT_EQ(with_path(c.err, c.target == T::kConsoleLog ? "c.csv" : path), o.err);
    if (c.verdict == V::kGoesOn) {
      const std::string why = check_scan(o.out, ScanShape{3, Trend::New, false});
      EXPECT_TRUE(why.empty()) << why;
    } else {
      EXPECT_EQ("", o.out);
    }
  }

  if (c.after == A::kOurCache) {
    EXPECT_EQ(fs::file_type::regular, fs::symlink_status(path).type());
    const auto text = read_file(path);
    ASSERT_TRUE(text);
    EXPECT_GE(split_lines(*text).size(), static_cast<size_t>(kIdleProcesses)) << *text;
  } else {
    EXPECT_EQ(planted_type(c.plant), fs::symlink_status(path).type());
    if (c.plant == P::kDirectory) {
      EXPECT_TRUE(fs::is_directory(path + "/inside"));
    }
  }
  EXPECT_EQ(kVictimText, read_file(victim));
}

INSTANTIATE_TEST_SUITE_P(Cli, HostileFile, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace cli
