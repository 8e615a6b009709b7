// The window path of main: opens the display and runs the main window until
// the window manager asks to close it.
#pragma once

// 1 when the display cannot be opened; otherwise gui_main's result.
int run_window();

// Creates the window, its styles and widgets, shows the example data and
// runs the event loop; 0 after a close request.
int gui_main();
