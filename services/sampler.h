// The window mode's background services: with "--logging" a CSV sample at
// every interval, with "--screenshot" a capture of the settled window, and
// an orderly end on the interrupt and termination signals, all from one
// background thread.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "pv_x11.h"

// Set by the signal handler; the sampler ends the process when it sees it.
extern std::atomic<int> g_pv_stop;
// The self-pipe (read end, write end) through which the signal handler and
// pv_stop_common wake the sampler; -1, -1 when it could not be created.
extern int g_pv_wait[2];
// Serialises every use of g_logger once the sampler runs.
extern std::mutex g_log_mu;

// What the application logs: its name for the app column, its value
// columns, and how one sample's values (one per column) are read.
struct PvLogSetup {
  std::string app;
  std::vector<std::string> columns;
  std::function<std::vector<std::string>()> values;
};

// Called once the window exists and before it is mapped; does nothing
// unless a logging file or a screenshot is configured in g_opts. False,
// with the message in `err` and nothing started, when the log cannot be
// opened.
bool pv_start_common(Display* display, Window window, const PvLogSetup& log, std::string& err);

// Called by the window before it closes its display: no capture starts
// after it, one in progress finishes first (and ends the process), and the
// sampler's thread has ended when it returns, so the process can run its
// exit handlers (which write the shutdown row) with nothing else running.
void pv_stop_common();

// Writes the shutdown row and closes g_logger, under g_log_mu; also the exit
// handler once the log is open.
void pv_close_logger();

// Should the connection to the X server break, the log gets its shutdown
// row and the process ends with status 1 (after Xlib's own message).
void pv_exit_on_lost_display(Display* display);
