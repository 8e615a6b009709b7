// The Xlib subset every window, drawing and input call of the program goes
// through. On Linux it is the system's Xlib with the display macros wrapped as
// the PVX accessors; the Windows build declares the subset itself and
// implements it over Win32 in x11_win32.cpp.
#pragma once

#ifdef _WIN32

extern "C" {
int XInitThreads(void);
}

#else

#include <X11/Xlib.h>

inline int PVXDefaultScreen(Display* d) { return DefaultScreen(d); }
inline Window PVXRootWindow(Display* d, int s) { return RootWindow(d, s); }
inline unsigned long PVXBlackPixel(Display* d, int s) { return BlackPixel(d, s); }
inline unsigned long PVXWhitePixel(Display* d, int s) { return WhitePixel(d, s); }
inline int PVXDefaultDepth(Display* d, int s) { return DefaultDepth(d, s); }
inline Visual* PVXDefaultVisual(Display* d, int s) { return DefaultVisual(d, s); }
inline GC PVXDefaultGC(Display* d, int s) { return d ? DefaultGC(d, s) : nullptr; }
inline Colormap PVXDefaultColormap(Display* d, int s) { return DefaultColormap(d, s); }
inline int PVXDisplayWidth(Display* d, int s) { return DisplayWidth(d, s); }
inline int PVXDisplayHeight(Display* d, int s) { return DisplayHeight(d, s); }

#endif
