// The console's own CSV log: a "sample" row per run that names the file, a
// "shutdown" row when the process ends.
#pragma once

#include <string>

#include "quorvel.h"

// Checks the header of `path`, opens it for appending (switching from
// another open log) and writes a sample row. On refusal adds the message to
// `r`, sets exit code 2 and returns false.
bool console_log_step(const std::string& path, Result& r);

// Writes the shutdown row and closes the log; does nothing when none is open.
void console_logic_log_close();
