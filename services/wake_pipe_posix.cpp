/*
 * Builds the wake-up on pipe, write and poll; only the write end is non-blocking.
 */
#include "wake_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

bool pv_make_wake_pipe(int fds[2]) {
  if (pipe(fds) != 0) return false;
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  return true;
}

void pv_write_wake_byte(int fd) {
  const char one = 1;
  ssize_t written = write(fd, &one, 1);
  (void)written;  // a full pipe already wakes the sampler
}

bool pv_wait_wake_pipe(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  poll(&p, 1, ms);
  // True also after a timeout or an interrupted poll.
  return true;
}
