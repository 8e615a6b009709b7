// The console's own CSV log: a "sample" row for the run and a "shutdown"
// row when the run ends (PvCsvLogger::close, or its destructor).
#pragma once

#include <string>

#include "csv_logger.h"
#include "quorvel.h"

// Opens `log` on `path` with the console's columns and writes the sample
// row. On refusal adds the message to `r`, sets exit code 2 and returns
// false, the file untouched.
bool open_console_log(PvCsvLogger& log, const std::string& path, Result& r);

// Writes the shutdown row of an open `log` and closes it. The first row
// that could not be written (here or at the open) adds one warning to `r`;
// lost rows never change the exit code.
void close_console_log(PvCsvLogger& log, Result& r);
