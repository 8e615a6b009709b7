// The window path of main, taken without application arguments when DISPLAY
// is set.
#pragma once

#include "options.h"

// The window build (window.cpp) opens the display and runs the main window:
// 1 when the display cannot be opened, otherwise the window's exit code.
// `app` names the program and its log columns for the window's CSV log;
// its scans read the process table at `proc_root`. The console-only build
// (no_window.cpp) runs the console scan there instead.
int run_window(const PvApp& app, const char* proc_root);
