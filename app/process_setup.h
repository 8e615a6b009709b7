// What the process needs before it reads its arguments or prints anything,
// different on each platform (process_setup_posix.cpp, process_setup_win32.cpp).
#pragma once

// May replace the arguments by the platform's own, decoded as UTF-8.
void prepare_process(int& argc, char**& argv);
