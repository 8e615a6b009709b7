// The window path of main: opens the display and runs the main window.
#pragma once

int run_window();
