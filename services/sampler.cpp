#include "sampler.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "csv_logger.h"
#include "options.h"
#include "png.h"
#include "screenshot.h"
#include "wake_pipe.h"

// A lock-free atomic is both safe to store from a signal handler and free of
// a data race with the sampler thread that reads it.
static_assert(std::atomic<int>::is_always_lock_free, "the stop flag must be signal-safe");
std::atomic<int> g_pv_stop{0};
int g_pv_wait[2] = {-1, -1};
std::mutex g_log_mu;

using Clock = std::chrono::steady_clock;

static void wake_sampler() {
  if (g_pv_wait[1] >= 0) pv_write_wake_byte(g_pv_wait[1]);
}

// For the termination and the interrupt signal alike.
static void pv_on_stop_signal(int) {
  g_pv_stop = 1;
  wake_sampler();
}

// Set by pv_stop_common, under g_display_mu: the window is closing its
// display and waits for the sampler's thread to end.
static std::atomic<bool> g_stop_asked{false};

// Sleeps `ms` milliseconds in steps of at most 5, ending early once either
// stop flag is set: whoever sets one also writes the pipe's byte.
static void sleep_watching_stop(int ms) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  for (Clock::time_point now = Clock::now(); now < end && !g_pv_stop && !g_stop_asked;
       now = Clock::now())
    std::this_thread::sleep_for(std::min<Clock::duration>(end - now, std::chrono::milliseconds(5)));
}

// Blocks until the self-pipe has a byte or `ms` milliseconds have passed.
// Where the pipe cannot be waited on (or there is none) the flags stand for
// its readiness.
static void wait_for_wake(int ms) {
  if (g_pv_wait[0] >= 0 && pv_wait_wake_pipe(g_pv_wait[0], ms)) return;
  sleep_watching_stop(ms);
}

// Rows that cannot be written (a full disk) stay lost, as the exit code
// says nothing of them; standard error says so once.
static void say_rows_lost() {
  std::fprintf(stderr, "%s\n", g_logger.lost_rows_message().c_str());
}

void pv_close_logger() {
  std::lock_guard<std::mutex> lock(g_log_mu);
  if (!g_logger.close() && g_logger.lost_rows == 1) say_rows_lost();
}

// Read by the sampler's thread only, after pv_start_common set it.
static std::function<std::vector<std::string>()> g_sample_values;

static void take_sample() {
  std::vector<std::string> values = g_sample_values();
  std::lock_guard<std::mutex> lock(g_log_mu);
  if (!g_logger.log(values, "sample") && g_logger.lost_rows == 1) say_rows_lost();
}

// The window may close its display while this thread is about to capture
// it: a capture holds this lock, and after pv_stop_common the display is
// never touched.
static std::mutex g_display_mu;
// The sampler's thread; joined by pv_stop_common, never destroyed (a
// process that ends without stopping it must not terminate on a joinable
// thread).
static std::thread* g_sampler = nullptr;

void pv_stop_common() {
  if (!g_sampler) return;
  {
    std::lock_guard<std::mutex> lock(g_display_mu);
    g_stop_asked = true;
  }
  wake_sampler();
  g_sampler->join();
}

// Captures the window and ends the process with the capture's status; false
// (nothing done) once the window has asked the sampler to stop.
static bool screenshot_and_exit(Display* display, Window window, const std::string& path,
                                bool quiet) {
  std::string err;
  std::unique_lock<std::mutex> guard(g_display_mu);
  if (g_stop_asked) return false;
  XLockDisplay(display);
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool written = pv_capture_window(display, window, width, height, rgb, err);
  XUnlockDisplay(display);
  guard.unlock();
  // A signal during the capture ends the window as a signal does, before
  // any file is written.
  if (g_pv_stop) {
    pv_close_logger();
    std::_Exit(0);
  }
  written = written && pv_write_png_rgb(path, width, height, rgb, err);
  if (!written)
    std::fprintf(stderr, "error: %s\n", err.c_str());
  else if (!quiet)
    std::fprintf(stderr, "screenshot written to %s\n", path.c_str());
  pv_close_logger();
  std::_Exit(written ? 0 : 1);
}

// Milliseconds to wait for `seconds`, one more so the wait never ends just
// short of its goal, and within poll's int.
static int timeout_ms(double seconds) {
  if (seconds > 2147483.0) return 2147483647;
  return static_cast<int>(seconds * 1000.0) + 1;
}

// The sampler's thread: it ends the process after a signal or a
// screenshot, or returns once pv_stop_common asks it to.
static void sampler_thread(Display* display, Window window) {
  // Copies, so nothing here reads g_opts while exit destroys it.
  const bool logging = !g_opts.logging.empty();
  const std::string shot = g_opts.screenshot;
  const bool quiet = g_opts.verbosity < 0;
  const double interval = g_opts.interval;

  const Clock::time_point t0 = Clock::now();
  double next = 0;
  if (logging) {
    take_sample();
    next = interval;
  }
  for (;;) {
    if (g_pv_stop) {
      pv_close_logger();
      std::_Exit(0);
    }
    if (g_stop_asked) return;
    const double elapsed =
        static_cast<double>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count()) /
        1000.0;
    if (!shot.empty() && elapsed >= 2.0 && !screenshot_and_exit(display, window, shot, quiet))
      return;
    if (logging && elapsed >= next) {
      take_sample();
      next += interval;
      if (elapsed >= next) next = elapsed + interval;  // fell behind: skip, don't catch up
    }
    const double until = shot.empty() ? next : logging ? std::min(next, 2.0) : 2.0;
    if (until - elapsed > 0) wait_for_wake(timeout_ms(until - elapsed));
  }
}

bool pv_start_common(Display* display, Window window, const PvLogSetup& log, std::string& err) {
  if (g_opts.logging.empty() && g_opts.screenshot.empty()) return true;
  if (!g_opts.logging.empty()) {
    if (g_logger.open(g_opts.logging, log.app, log.columns, err) != PvCsvOpen::kOpened) return false;
    g_sample_values = log.values;
    std::atexit(pv_close_logger);
  }
  int fds[2];
  if (pv_make_wake_pipe(fds)) {
    g_pv_wait[0] = fds[0];
    g_pv_wait[1] = fds[1];
  }
  std::signal(SIGTERM, pv_on_stop_signal);
  std::signal(SIGINT, pv_on_stop_signal);
  g_sampler = new std::thread(sampler_thread, display, window);
  return true;
}
