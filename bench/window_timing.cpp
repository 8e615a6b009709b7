// Timings of the window on the private Xvfb of the window tests, printed
// rather than asserted (figures in bench/README.md, with the command, alone
// and while bench/fd_load holds a large descriptor load). It drives the
// program with the window tests' machinery (tests/window/session.h).
// The clock starts at the program's start or at the input event itself
// (sent with XSendEvent), and stops at the first grab of the window that
// shows the awaited picture; frames are polled without pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "session.h"

namespace window {
namespace {

using Clock = std::chrono::steady_clock;

constexpr milliseconds kLimit(60000);
constexpr int kRuns = 15;

class Figures {
 public:
  explicit Figures(std::string what) : what_(std::move(what)) {}
  void add(Clock::time_point start) {
    ms_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  ~Figures() {
    if (ms_.empty()) return;
    std::sort(ms_.begin(), ms_.end());
    std::printf("%-62s median %7.1f ms  min %7.1f  max %7.1f  (%zu runs)\n", what_.c_str(),
                ms_[ms_.size() / 2], ms_.front(), ms_.back(), ms_.size());
  }

 private:
  std::string what_;
  std::vector<double> ms_;
};

// Grabs the window without pause until `done(frame)` holds; false after kLimit.
template <class Done>
bool poll_frames(Window w, Done done) {
  for (auto end = Clock::now() + kLimit; Clock::now() < end;)
    if (done(session().grab(w))) return true;
  return false;
}

// A program with its window up and showing the example data.
struct Shown {
  Sandbox sandbox;
  std::unique_ptr<RunningProcess> proc;
  Window window = 0;

  // False when the window did not show the example data in time.
  bool start(const Frame& reference) {
    proc = sandbox.start({}, {{"DISPLAY", session().display_name()}});
    for (auto end = Clock::now() + kLimit; !window && Clock::now() < end;)
      window = session().find_window(kTitle);
    return window && poll_frames(window, [&](const Frame& f) { return same_frame(f, reference); });
  }
  ~Shown() {
    if (window) session().request_close(window);
    if (proc) proc->finish(kLimit);
  }
};

long summary_difference(const Frame& a, const Frame& b) { return differing_pixels(a, b, kSummary); }

TEST(WindowTiming, StartToFirstFrame) {
  const Frame& reference = default_launch_frame();
  ASSERT_FALSE(reference.empty());
  Figures figures("process start to the example data on screen");
  for (int i = 0; i < kRuns; ++i) {
    const Clock::time_point t0 = Clock::now();
    Shown shown;
    ASSERT_TRUE(shown.start(reference));
    figures.add(t0);
  }
}

// The summary label is drawn last, so once it shows the action's result the
// whole redraw is on screen. A click is a press and a release, each with
// one redraw (the release's after its action).
TEST(WindowTiming, ClickToRedraw) {
  const Frame& reference = default_launch_frame();
  ASSERT_FALSE(reference.empty());
  Shown shown;
  ASSERT_TRUE(shown.start(reference));
  const Window w = shown.window;
  Figures mock("click \"Show example data\" to its whole frame"),
      scan("click \"Scan processes\" to its whole frame"),
      grab("one read-back of the whole window"),
      queued("\"Scan processes\", at once \"Show example data\": to its frame");
  for (int i = 0; i < kRuns; ++i) {
    Clock::time_point t0 = Clock::now();
    session().grab(w);
    grab.add(t0);
    t0 = Clock::now();
    session().send_click(w, kScanButton.x, kScanButton.y);
    ASSERT_TRUE(
        poll_frames(w, [&](const Frame& f) { return summary_difference(f, reference) > 0; }));
    scan.add(t0);
    t0 = Clock::now();
    session().send_click(w, kMockButton.x, kMockButton.y);
    ASSERT_TRUE(
        poll_frames(w, [&](const Frame& f) { return summary_difference(f, reference) == 0; }));
    mock.add(t0);
    // A click that arrives while a scan runs waits for it: the example data
    // shows only after the scan's result did.
    session().send_click(w, kScanButton.x, kScanButton.y);
    ASSERT_TRUE(
        poll_frames(w, [&](const Frame& f) { return summary_difference(f, reference) > 0; }));
    t0 = Clock::now();
    session().send_click(w, kScanButton.x, kScanButton.y);
    session().send_click(w, kMockButton.x, kMockButton.y);
    ASSERT_TRUE(
        poll_frames(w, [&](const Frame& f) { return summary_difference(f, reference) == 0; }));
    queued.add(t0);
  }
}

}  // namespace
}  // namespace window
