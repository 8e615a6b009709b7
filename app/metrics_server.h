// "--listen": the prom text served over HTTP to a Prometheus server, one
// scan per scrape, until SIGINT or SIGTERM. Builds without an HTTP server
// library (and the Windows build) refuse it with one error line.
#pragma once

#include "scan_options.h"

// Serves until interrupted; the exit code: 0 after a signal, 2 when the
// server cannot start (said on standard error).
int serve_metrics(const ScanOptions& o, const char* proc_root);
