#include "wake_pipe.h"

#include <fcntl.h>
#include <io.h>

bool pv_make_wake_pipe(int fds[2]) { return _pipe(fds, 4096, _O_BINARY) == 0; }

void pv_write_wake_byte(int fd) {
  const char one = 1;
  _write(fd, &one, 1);
}

// The C runtime's pipes cannot be polled.
bool pv_wait_wake_pipe(int, int) { return false; }
