// The Xlib subset over Win32 for quorvel.exe.
#include "pv_x11.h"

extern "C" int XInitThreads(void) {
  // The layer serialises its own calls, so there is nothing to switch on.
  return 1;
}
