/*
 * Ignores both arguments, prints one error line and returns 2.
 */
#include <cstdio>

#include "metrics_server.h"

int serve_metrics(const ScanOptions&, const char*) {
  std::fputs("quorvel: error: --listen is not in this build (it needs Linux and libmicrohttpd)\n", stderr);
  return 2;
}
