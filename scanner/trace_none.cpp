/*
 * Refuses every trace: whatever the options, a run gives one error line and code 2, with no
 * output.
 */
#include "trace.h"

const char kTraceHelp[] =
    "  --trace PID            the code whose descriptors stay open; --for SECONDS\n"
    "                         (this build cannot trace)\n";

Result trace_run(const ScanOptions&, const char*) {
  Result r;
  r.err.push_back("quorvel: error: --trace is not available in this build: it was built without tracing");
  r.code = 2;
  return r;
}
