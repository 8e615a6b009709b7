// The Xlib subset over Win32 for quorvel.exe: the calls that read no layer
// state beyond the display record they are given, and so take no lock.
#include "x11_win32_impl.h"

#include <cstdlib>

extern "C" {

int XInitThreads(void) {
  // The layer serialises its own calls, so there is nothing to switch on.
  return 1;
}

Bool XQueryExtension(Display*, const char*, int* major_opcode_return, int* first_event_return,
                     int* first_error_return) {
  for (int* out : {major_opcode_return, first_event_return, first_error_return})
    if (out) *out = 0;
  return False;
}

int XFree(void* data) {
  std::free(data);
  return 1;
}

int PVXDefaultScreen(Display*) { return 0; }
Window PVXRootWindow(Display*, int) { return 1; }
unsigned long PVXBlackPixel(Display*, int) { return 0; }
unsigned long PVXWhitePixel(Display*, int) { return 0xFFFFFF; }
int PVXDefaultDepth(Display*, int) { return 32; }
Visual* PVXDefaultVisual(Display* display, int) { return display ? &display->visual : nullptr; }
GC PVXDefaultGC(Display* display, int) { return display ? display->default_gc : nullptr; }
Colormap PVXDefaultColormap(Display*, int) { return 1; }
int PVXDisplayWidth(Display*, int) { return GetSystemMetrics(SM_CXSCREEN); }
int PVXDisplayHeight(Display*, int) { return GetSystemMetrics(SM_CYSCREEN); }

}  // extern "C"
