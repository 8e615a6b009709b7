// The console's report as text, for tests that compare the program's output
// with the lines it must hold: the command-line tests and the window tests.
#pragma once

#include <string>
#include <vector>

// The lines of `text` without their "\n"; a last line without one counts.
std::vector<std::string> split_lines(const std::string& text);

// The row the console prints for one process, without its newline.
std::string row_line(int pid, const std::string& comm, long fds, long limit,
                     const std::string& trend = "");
