// The report of a run in the format it asked for.
#pragma once

#include <string>

#include "proc_table.h"
#include "scan_options.h"

// The first `shown` of the ranked `scan.rows` and the scan's totals as
// `format` writes them; `trend` adds each row's previous count.
std::string render_report(OutputFormat format, const Scan& scan, int shown, bool trend);
