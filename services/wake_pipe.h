// The self-pipe through which a signal handler wakes the sampler, on each
// platform's own pipes (wake_pipe_posix.cpp, wake_pipe_win32.cpp).
#pragma once

// A pipe whose write end never blocks: a handler must never hang on a full
// pipe, and one byte in it is as good as many. False when none can be made.
bool pv_make_wake_pipe(int fds[2]);

// Writes one byte; safe in a signal handler.
void pv_write_wake_byte(int fd);

// Waits up to `ms` milliseconds for a byte on the read end `fd`. False when
// this platform's pipes cannot be waited on (the caller then sleeps).
bool pv_wait_wake_pipe(int fd, int ms);
