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
