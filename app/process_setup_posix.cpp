#include "process_setup.h"

#include <fcntl.h>
#include <unistd.h>

// A descriptor 0, 1 or 2 that the caller closed would be the next file we
// open, and the report or a message would land in a log. Each closed one is
// held by /dev/null, opened the other way round (standard input for writing,
// the outputs for reading), so that using it still fails and the failure is
// reported rather than lost.
void prepare_process(int&, char**&) {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    const int held = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}
