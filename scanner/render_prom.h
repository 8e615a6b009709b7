// The report for Prometheus: the text exposition format, as the node
// exporter's textfile collector reads it. A pure function of the scan.
#pragma once

#include <string>

#include "proc_table.h"

// Gauges with raw values: per process (the first `shown` of `scan.rows`)
// its count and limits, labelled by pid and comm; then the scan's totals.
std::string render_prom(const Scan& scan, int shown);
