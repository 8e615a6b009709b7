#include "process_setup.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

// The report is exact, scriptable text: the same bytes as on Linux, with no
// CR added before each line feed.
void prepare_process() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}
