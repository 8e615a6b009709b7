// The console's report as text, for tests that compare the program's output
// with the lines it must hold: the command-line tests and the window tests.
#pragma once

#include <string>
#include <vector>

// The table's header line, as every report begins.
inline const std::string kTableHeader = "PID    COMMAND                 FDs      LIMIT  TREND\n";

// The example data ("--logic mock", the window at launch): four made-up
// processes, every trend text and one warning.
inline const std::string kExampleReport =
    kTableHeader +
    "4211   postgres                850       1024  \xE2\x96\xB2 +50 since last check\n"
    "       ^ WARNING: postgres at 83% of FD limit\n"
    "4212   java                    420       4096  =\n"
    "4213   nginx                   128       1024  \xE2\x96\xBC -72\n"
    "4214   sshd                     12       1024  new\n"
    "example FD ranking, postgres is leaking toward its limit\n";

// The lines of `text` without their "\n"; a last line without one counts.
std::vector<std::string> split_lines(const std::string& text);

// The row the console prints for one process, without its newline: the id
// left in 6 columns, the name (cut to 20 bytes) left in 20, the count right
// in 6 and the limit right in 10, the trend after two spaces.
std::string row_line(int pid, const std::string& comm, long fds, long limit,
                     const std::string& trend = "");
