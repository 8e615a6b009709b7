// The window under a long stream of input while the sampler logs every
// 0.05 s: clicks on every button, typing and key floods. Memory and
// descriptors of the window process stay flat once warm, the log stays
// well formed and ends with its shutdown row; and when the X server dies
// under the window, the process ends with status 1 and the log is closed.
// Native only: it reads the window process's /proc entries.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>

#include "session.h"
#include "wait_until.h"

namespace window {
namespace {

using Clock = std::chrono::steady_clock;

constexpr milliseconds kLimit(15000);  // for the window to appear, a log row, the end
constexpr auto kWarmUp = std::chrono::seconds(6);
constexpr auto kSoak = std::chrono::seconds(24);
// Growth of the resident set allowed between the end of the warm-up and the
// end of the soak: room for the allocator's and the X library's own
// rounding on a loaded machine, far below what a leak per event adds up to
// over some thousand events.
constexpr long kRssSlackKb = 3 * 1024;
// Descriptors that live for a moment (a sample's read of the kernel's file
// table every 0.05 s, a scan's directories) may be open at any reading; a
// descriptor lost per event would be hundreds by the end.
constexpr int kFdSlack = 2;

struct Usage {
  long rss_kb = -1;
  int fds = -1;
};

Usage usage_of(pid_t pid) {
  Usage u;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, 6, "VmRSS:") == 0) u.rss_kb = std::stol(line.substr(6));
  if (DIR* d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str())) {
    u.fds = 0;
    while (dirent* e = readdir(d)) u.fds += e->d_name[0] != '.';
    closedir(d);
  }
  return u;
}

std::vector<std::string> at(Point p) {
  return {"mousemove", "--window", "%W", std::to_string(p.x), std::to_string(p.y), "click", "1"};
}

// One round of what a busy user does: every button, a number typed into
// the entry and taken back, and floods of keys that move the caret and
// page the report. The entry's text stays short.
const std::vector<std::vector<std::string>> kRound = {
    at(kScanButton),
    at(kSelftestButton),
    at(kMockButton),
    at(kCheckBox),
    at(kEntryField),
    {"type", "--delay", "0", "--", "42"},
    {"key", "--delay", "0", "Return", "Left", "Right", "Home", "End", "BackSpace", "BackSpace"},
    {"key", "--delay", "0", "--repeat", "40", "Left"},
    at(kInView),
    {"key", "--delay", "0", "--repeat", "20", "Page_Down", "Page_Up", "Down", "Up"},
};

class WindowSoak : public ::testing::Test {
 protected:
  void SetUp() override {
    if (under_runner()) GTEST_SKIP() << "reads the window process's /proc entries";
  }

  // Starts the program on `display` logging to soak.csv every 0.05 s.
  void start(const std::string& display) {
    proc = sandbox.start({"--logging", "soak.csv", "--interval", "0.05"}, {{"DISPLAY", display}});
  }
  std::string log() const { return sandbox.cwd() + "/soak.csv"; }

  // Starts the program on the session's display and gives its window the
  // focus; 0 (and a failure) when no window appears.
  Window launch() {
    start(session().display_name());
    Window w = 0;
    proc->collect_until([&] { return (w = session().find_window(kTitle)) != 0; }, kLimit);
    EXPECT_NE(w, 0u) << proc->outcome().err;
    if (w) session().focus(w);
    return w;
  }

  // Sends rounds of input for `how_long`, keeping the program's output
  // drained so that it never blocks on a full pipe.
  void rounds(Window w, Clock::duration how_long) {
    for (auto end = Clock::now() + how_long; Clock::now() < end;) {
      for (std::vector<std::string> args : kRound) {
        for (std::string& a : args)
          if (a == "%W") a = std::to_string(w);
        std::string error;
        ASSERT_TRUE(session().xdotool(args, error)) << error;
        proc->collect_until([] { return false; }, milliseconds(1));
      }
      ASSERT_FALSE(proc->ended()) << proc->outcome().err;
    }
  }

  // The usage once the program has caught up with its input: the least of
  // a few readings a moment apart, so that a transient descriptor (the
  // sampler's read of the kernel's file table) is not taken for the level.
  Usage settled_usage() {
    proc->collect_until([] { return false; }, milliseconds(500));
    Usage least = usage_of(proc->pid());
    for (int i = 0; i < 5; ++i) {
      proc->collect_until([] { return false; }, milliseconds(100));
      const Usage u = usage_of(proc->pid());
      least.rss_kb = std::min(least.rss_kb, u.rss_kb);
      least.fds = std::min(least.fds, u.fds);
    }
    return least;
  }

  void expect_closed_log(const char* how) {
    SCOPED_TRACE(how);
    const LogRows r = read_log(log());
    EXPECT_EQ(r.header, "timestamp,app,event,allocated_fds");
    EXPECT_EQ(r.malformed, std::vector<std::string>{});
    EXPECT_GE(r.samples, 3);
    EXPECT_EQ(r.shutdowns, 1);
    EXPECT_TRUE(r.shutdown_last);
  }

  Sandbox sandbox;
  std::unique_ptr<RunningProcess> proc;
};

TEST_F(WindowSoak, InputFloodLeavesMemoryAndDescriptorsFlat) {
  const Window w = launch();
  if (!w) return;

  rounds(w, kWarmUp);
  if (HasFatalFailure()) return;
  const Usage warm = settled_usage();
  const int warm_samples = read_log(log()).samples;
  rounds(w, kSoak);
  if (HasFatalFailure()) return;
  const Usage end = settled_usage();

  ASSERT_GT(warm.rss_kb, 0);
  ASSERT_GT(warm.fds, 0);
#ifndef QUORVEL_SANITIZED  // the sanitizers' quarantine holds freed memory by design
  EXPECT_LE(end.rss_kb, warm.rss_kb + kRssSlackKb)
      << "resident set after warm-up " << warm.rss_kb << " kB, after the soak " << end.rss_kb
      << " kB";
#endif
  std::printf("resident set %ld kB after warm-up, %ld kB after the soak; %d descriptors, then %d\n",
              warm.rss_kb, end.rss_kb, warm.fds, end.fds);
  EXPECT_LE(end.fds, warm.fds + kFdSlack) << "descriptors after warm-up " << warm.fds << ", after the soak "
                               << end.fds;
  // At 0.05 s the sampler writes about 480 rows during the soak; a loaded
  // machine may skip some, a stuck sampler writes none.
  EXPECT_GT(read_log(log()).samples - warm_samples, 50);

  session().request_close(w);
  ASSERT_TRUE(proc->wait_exit(kLimit)) << "the window did not close";
  EXPECT_EQ(proc->outcome().code, 0) << proc->outcome().err;
  expect_closed_log("closed by the window manager");
}

// Long texts typed into the entry and taken back, one after another: once
// the first has warmed what any long text warms, each further flood leaves
// the resident set where the one before left it, so no cache keeps every
// prefix of the texts it measured.
TEST_F(WindowSoak, SecondEntryFloodLeavesMemoryWhereTheFirstDid) {
#ifdef QUORVEL_SANITIZED
  GTEST_SKIP() << "the sanitizers' quarantine holds freed memory by design";
#endif
  const Window w = launch();
  if (!w) return;
  std::vector<std::string> click = at(kEntryField);
  for (std::string& a : click)
    if (a == "%W") a = std::to_string(w);
  auto type_and_take_back = [&](const char* ten) {
    std::string text;
    while (text.size() < 1600) text += ten;
    const std::vector<std::vector<std::string>> flood = {
        click,
        {"type", "--delay", "0", "--", text},
        {"key", "--delay", "0", "--repeat", "1600", "BackSpace"},
    };
    for (const auto& args : flood) {
      std::string error;
      ASSERT_TRUE(session().xdotool(args, error)) << error;
      proc->collect_until([] { return false; }, milliseconds(1));
    }
  };
  // The first flood warms what any long text warms; the two after it are
  // measured.
  type_and_take_back("0123456789");
  if (HasFatalFailure()) return;
  type_and_take_back("abcdefghij");
  if (HasFatalFailure()) return;
  const Usage first = settled_usage();
  type_and_take_back("klmnopqrst");
  if (HasFatalFailure()) return;
  const Usage second = settled_usage();
  ASSERT_FALSE(proc->ended()) << proc->outcome().err;
  std::printf("resident set %ld kB after the second flood of the entry, %ld kB after the third\n",
              first.rss_kb, second.rss_kb);
  EXPECT_LE(second.rss_kb, first.rss_kb + first.rss_kb / 20);
  session().request_close(w);
  ASSERT_TRUE(proc->wait_exit(kLimit)) << "the window did not close";
}

TEST_F(WindowSoak, DeadServerEndsTheWindowWithStatusOne) {
  XvfbServer server;
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;
  start(server.name());
  // Samples are written from before the window is mapped; once a few are
  // there the window waits in its event loop.
  ASSERT_TRUE(proc->collect_until([&] { return read_log(log()).samples >= 3; }, kLimit))
      << proc->outcome().err;
  proc->collect_until([] { return false; }, milliseconds(300));
  ASSERT_FALSE(proc->ended()) << proc->outcome().err;
  server.stop();
  ASSERT_TRUE(proc->wait_exit(kLimit)) << "the window outlived its X server";
  EXPECT_EQ(proc->outcome().code, 1) << proc->outcome().err;
  expect_closed_log("X server gone");
}

}  // namespace
}  // namespace window
