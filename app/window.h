// The window path of main, taken without application arguments when DISPLAY
// is set.
#pragma once

// The window build (window.cpp) opens the display and runs the main window:
// 1 when the display cannot be opened, otherwise the window's exit code.
// The console-only build (no_window.cpp) runs the console scan instead.
int run_window();
