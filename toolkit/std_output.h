// The end of a program's printing: standard output written and flushed, and
// a failure to do so (a full disk, a closed descriptor) said on standard
// error and in the exit code instead of being lost.
#pragma once

#include <string>

// Writes `out` to standard output and `err` to standard error, flushing
// both. Returns `code`, or 1 in its place when it is 0 and a write failed;
// a failed standard output is reported as one line
// "<program>: error: writing standard output: <reason>".
int pv_print(const char* program, const std::string& out, const std::string& err, int code);
