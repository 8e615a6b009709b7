// A connection to a private Xvfb, for benchmarks that need a real server.
#pragma once

#include <cstdio>
#include <string>

#include "pv_x11.h"
#include "xvfb_server.h"

// Starts `server` and connects to it; null, after saying why on standard
// error, when either fails.
inline Display* open_private_display(XvfbServer& server, const char* program) {
  std::string error;
  Display* display = server.open(error);
  if (!display) std::fprintf(stderr, "%s: %s\n", program, error.c_str());
  return display;
}
