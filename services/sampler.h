// The window mode's background services: with "--logging" a CSV sample of
// the system's allocated file handles at every interval, with
// "--screenshot" a capture of the settled window, and an orderly end on the
// interrupt and termination signals, all from one detached thread.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "pv_x11.h"

// Set by the signal handler; the sampler ends the process when it sees it.
extern std::atomic<int> g_pv_stop;
// The self-pipe (read end, write end) through which the signal handler wakes
// the sampler; -1, -1 when it could not be created.
extern int g_pv_wait[2];
// Serialises every use of g_logger once the sampler runs.
extern std::mutex g_log_mu;

// Called once the window exists and before it is mapped; does nothing
// unless a logging file or a screenshot is configured in g_opts. Exits with
// status 2, after "error: ..." on stderr, when the log cannot be opened.
void pv_start_common(Display* display, Window window);

// The sampler thread's body; it ends the process.
[[noreturn]] void pv_common_thread(Display* display, Window window);

// One sample: the number of allocated file handles (the first number of
// /proc/sys/fs/file-nr, 0 when it cannot be read) as one decimal string.
std::vector<std::string> pv_log_values();

// Called by the window before it closes its display: no capture starts on
// a released display, and one in progress finishes first.
void pv_release_display();

// Writes the shutdown row and closes g_logger, under g_log_mu; also the exit
// handler once the log is open.
void pv_close_logger();
