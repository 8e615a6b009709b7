// The background sampler end to end, with real threads and signals: the
// probe program (sampler_probe.cpp) runs the services beside its window on
// this test's Xvfb, and the test reads its CSV log, its PNG, its standard
// error and its exit status. gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <thread>

#include "png_decode.h"
#include "program_runner.h"
#include "sampler_probe.h"
#include "small_fs.h"
#include "temp_dir.h"
#include "wait_until.h"
#include "x_test.h"

namespace {

using std::chrono::milliseconds;

// The events of the log's rows, in order, after checking the header and the
// shape of every row: timestamp,sampler_probe,sample,COUNT or
// timestamp,sampler_probe,shutdown, (the app column is the caller's name).
std::vector<std::string> events_of(const std::string& path) {
  static const std::regex row(
      "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ,sampler_probe,(sample,[1-9]\\d*|shutdown,)");
  std::vector<std::string> events;
  std::optional<std::string> text = read_file(path);
  if (!text) return {"(no log)"};
  std::istringstream lines(*text);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "timestamp,app,event,allocated_fds");
  while (std::getline(lines, line)) {
    EXPECT_TRUE(std::regex_match(line, row)) << line;
    events.push_back(line.find(",sample,") != std::string::npos ? "sample" : "shutdown");
  }
  return events;
}

size_t samples_in(const std::string& path) {
  std::vector<std::string> events = events_of(path);
  return static_cast<size_t>(std::count(events.begin(), events.end(), "sample"));
}

std::vector<std::string> events(size_t samples, bool shutdown = true) {
  std::vector<std::string> e(samples, "sample");
  if (shutdown) e.push_back("shutdown");
  return e;
}

class SamplerTest : public XTest {
 protected:
  // Runs the probe on this test's display with the common options `args`;
  // a previous run still going is killed.
  void start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {SAMPLER_PROBE, XvfbEnvironment::name()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    probe_.reset();
    probe_ = std::make_unique<RunningProcess>(argv, env, std::filesystem::current_path().string());
  }

  // The probe's window once it reports "ready", or 0 within a bounded wait.
  Window wait_ready() {
    const std::string& out = probe_->outcome().out;
    probe_->collect_until([&] { return out.find('\n') != std::string::npos; },
                          milliseconds(10000));
    const std::string line = out.substr(0, out.find('\n'));
    unsigned long window = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "ready %lu", &window), 1) << "probe said: " << line;
    return window;
  }

  // The probe's exit status, or -1 (and the probe killed) when it is still
  // running after `limit` or ended by a signal.
  int wait_exit(milliseconds limit = milliseconds(10000)) { return probe_->finish(limit).code; }

  // Everything the probe wrote to standard error; call after wait_exit.
  std::string stderr_text() const { return probe_->outcome().err; }

  // What the window manager sends when the user closes the window.
  void close_window(Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy(), "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy(), "WM_DELETE_WINDOW", False));
    XSendEvent(dpy(), w, False, NoEventMask, &ev);
    XFlush(dpy());
  }

  // The PNG shows the probe's window: its background and the rectangle.
  void expect_probe_pixels(const std::string& path) {
    DecodedPng d = decode_png(path);
    ASSERT_TRUE(d.ok) << d.error;
    ASSERT_EQ(d.width, kProbeWidth);
    ASSERT_EQ(d.height, kProbeHeight);
    int wrong = 0;
    for (int y = 0; y < kProbeHeight; ++y)
      for (int x = 0; x < kProbeWidth; ++x) {
        bool in_rect = x >= kProbeRectX && x < kProbeRectX + kProbeRectWidth && y >= kProbeRectY &&
                       y < kProbeRectY + kProbeRectHeight;
        unsigned long want = in_rect ? kProbeRectPixel : kProbeBackground;
        const unsigned char* p = &d.rgb[3 * (static_cast<size_t>(y) * kProbeWidth + x)];
        if ((static_cast<unsigned long>(p[0]) << 16 | p[1] << 8 | p[2]) != want) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "pixels differ from the probe's window";
  }

  TempDir dir;
  const std::string log = dir / "logs/run.csv";
  std::unique_ptr<RunningProcess> probe_;  // killed, if still running, when the test ends
};

// A signal ends the run from the sampler with the shutdown row and status
// 0; the interrupt at a long interval shows the self-pipe wakes the sampler
// at once rather than at the end of its wait.
TEST_F(SamplerTest, SignalWritesTheShutdownRowAndExitsZero) {
  struct Case {
    int signal;
    const char* interval;
    milliseconds run;
    size_t samples;
  } cases[] = {
      {SIGTERM, "1", milliseconds(3500), 4},  // samples at about 0, 1, 2 and 3 s
      {SIGINT, "30", milliseconds(0), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    std::filesystem::remove(log);
    start({"--logging", log, "--interval", c.interval});
    ASSERT_NE(wait_ready(), 0u);
    ASSERT_TRUE(wait_until([&] { return samples_in(log) >= 1; }, milliseconds(5000)));
    std::this_thread::sleep_for(c.run);
    kill(probe_->pid(), c.signal);
    EXPECT_EQ(wait_exit(milliseconds(3000)), 0);
    EXPECT_EQ(events_of(log), events(c.samples));
    EXPECT_EQ(stderr_text(), "");
  }
}

TEST_F(SamplerTest, ClosedWindowEndsWithTheShutdownRowFromTheExitHandler) {
  start({"--logging", log, "--interval", "1"});
  Window w = wait_ready();
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(wait_until([&] { return samples_in(log) >= 2; }, milliseconds(5000)));
  close_window(w);
  EXPECT_EQ(wait_exit(milliseconds(5000)), 0);
  std::vector<std::string> e = events_of(log);
  EXPECT_GE(e.size(), 3u);
  EXPECT_EQ(e, events(e.size() - 1));
  EXPECT_EQ(stderr_text(), "");
}

// Stopped for more than two intervals, the sampler takes one sample when it
// resumes instead of one per missed interval.
TEST_F(SamplerTest, MissedIntervalsAreSkippedNotCaughtUp) {
  start({"--logging", log, "--interval", "2"});
  ASSERT_NE(wait_ready(), 0u);
  ASSERT_TRUE(wait_until([&] { return samples_in(log) >= 1; }, milliseconds(5000)));
  kill(probe_->pid(), SIGSTOP);
  std::this_thread::sleep_for(milliseconds(5000));
  kill(probe_->pid(), SIGCONT);
  ASSERT_TRUE(wait_until([&] { return samples_in(log) >= 2; }, milliseconds(3000)));
  std::this_thread::sleep_for(milliseconds(300));  // room for rows that should not come
  kill(probe_->pid(), SIGTERM);
  EXPECT_EQ(wait_exit(milliseconds(3000)), 0);
  EXPECT_EQ(events_of(log), events(2));
}

// The screenshot ends the run about 2 s after start: status 0 with the
// line (unless quiet) and the window's pixels, status 1 with the error; the
// log, when there is one, has its first sample and the shutdown row. A FIFO
// at the name (or a link to one) is refused, never opened: opening it would
// block the sampler, and with it the signals' end, for good.
TEST_F(SamplerTest, ScreenshotEndsTheRun) {
  write_file(dir / "blocker", "a file where a directory would be\n");
  const std::string shot = dir / "shots/probe.png", blocked = dir / "blocker/probe.png";
  const std::string fifo = dir / "fifo.png", link = dir / "link.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink(fifo, link);
  struct Case {
    std::vector<std::string> args;
    std::string stderr_text;
    int status;
    bool logs;
  } cases[] = {
      {{"--screenshot", shot}, "screenshot written to " + shot + "\n", 0, false},
      {{"--quiet", "--screenshot", shot}, "", 0, false},
      {{"--screenshot", shot, "--logging", log}, "screenshot written to " + shot + "\n", 0, true},
      {{"--screenshot", blocked, "--logging", log},
       "error: cannot write screenshot " + blocked + "\n", 1, true},
      {{"--screenshot", fifo, "--logging", log},
       "error: cannot write screenshot " + fifo + ": a FIFO, not a regular file\n", 1, true},
      {{"--screenshot", link, "--logging", log},
       "error: cannot write screenshot " + link + ": a symbolic link, not a regular file\n", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stderr_text);
    std::filesystem::remove_all(dir / "shots");
    std::filesystem::remove_all(dir / "logs");
    start(c.args);
    ASSERT_NE(wait_ready(), 0u);
    EXPECT_EQ(wait_exit(), c.status);
    EXPECT_EQ(stderr_text(), c.stderr_text);
    if (c.status == 0) expect_probe_pixels(shot);
    EXPECT_EQ(std::filesystem::exists(log), c.logs);
    if (c.logs) {
      EXPECT_EQ(events_of(log), events(1));
    }
  }
  EXPECT_EQ(std::filesystem::symlink_status(fifo).type(), std::filesystem::file_type::fifo);
  EXPECT_EQ(std::filesystem::symlink_status(link).type(), std::filesystem::file_type::symlink);
}

// Closed before its screenshot is due, the window ends at once through its
// normal exit: status 0, no picture, the log closed by the exit handler.
TEST_F(SamplerTest, CloseBeforeTheScreenshotEndsTheRunWithoutOne) {
  const std::string shot = dir / "early.png";
  start({"--screenshot", shot, "--logging", log, "--interval", "30"});
  Window w = wait_ready();
  ASSERT_NE(w, 0u);
  close_window(w);
  EXPECT_EQ(wait_exit(), 0);
  EXPECT_EQ(stderr_text(), "");
  EXPECT_FALSE(std::filesystem::exists(shot));
  EXPECT_EQ(events_of(log), events(1));
}

// On a full disk the rows are lost as the exit status says nothing of
// them; standard error says so once, however many rows follow.
TEST_F(SamplerTest, RowsLostOnAFullDiskAreSaidOnce) {
  if (!private_mounts_failure().empty())
    GTEST_SKIP() << "no file system of the test's own: " << private_mounts_failure();
  SmallFs small(dir / "full");
  ASSERT_TRUE(small.mounted());
  const std::string full_log = dir / "full/run.csv";
  const std::string content = full_page_log("timestamp,app,event,allocated_fds");
  write_file(full_log, content);
  small.fill();
  const std::string lost = "sampler_probe: warning: cannot write to logging file " + full_log +
                           ": No space left on device; rows are being lost\n";
  start({"--logging", full_log, "--interval", "0.05"});
  ASSERT_NE(wait_ready(), 0u);
  // A few intervals' rows after the first lost one.
  const std::string& err = probe_->outcome().err;
  probe_->collect_until([&] { return err.find(lost) != std::string::npos; }, milliseconds(5000));
  probe_->collect_until([] { return false; }, milliseconds(300));
  kill(probe_->pid(), SIGINT);
  EXPECT_EQ(wait_exit(milliseconds(3000)), 0);
  EXPECT_EQ(stderr_text(), lost);
  EXPECT_EQ(read_file(full_log), content);
}

TEST_F(SamplerTest, LogWithAnotherHeaderIsRefusedWithStatusTwo) {
  const std::string content = "timestamp,app,event,other\nT,x,sample,1\n";
  write_file(log, content);
  start({"--logging", log});
  EXPECT_EQ(wait_exit(), 2);
  EXPECT_EQ(stderr_text(),
            "error: logging file " + log +
                " exists with different header 'timestamp,app,event,other', expected "
                "'timestamp,app,event,allocated_fds'; refusing to append/truncate\n");
  EXPECT_EQ(read_file(log), content);
}

}  // namespace
