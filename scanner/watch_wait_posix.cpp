#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include "watch.h"

namespace {

sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

sigset_t g_saved_mask;  // the mask before watch_begin; written by it, restored by watch_end

}  // namespace

// Blocked, the two signals wait until watch_wait takes them, so one that
// comes while a report is made or written lets it finish first.
void watch_begin() {
  const sigset_t set = stop_signals();
  sigprocmask(SIG_BLOCK, &set, &g_saved_mask);
}

bool watch_wait(double seconds) {
  const sigset_t set = stop_signals();
  const double whole = std::floor(seconds);
  timespec left{static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)};
  for (int i = 0; i < 1000000; ++i) {
    const timespec start_wait = left;
    siginfo_t info;
    if (sigtimedwait(&set, &info, &start_wait) >= 0) return false;
    if (errno == EAGAIN) return true;
    // EINTR: another signal (a stopped and continued terminal job); the wait
    // starts over, at most a bounded number of times.
  }
  return true;
}

void watch_end() { sigprocmask(SIG_SETMASK, &g_saved_mask, nullptr); }

bool watch_on_terminal() {
  return isatty(STDOUT_FILENO) == 1;
}

int terminal_width() {
  winsize size{};
  if (isatty(STDOUT_FILENO) != 1 || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}
