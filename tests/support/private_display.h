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
  if (!server.start(error)) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return nullptr;
  }
  Display* display = XOpenDisplay(server.name().c_str());
  if (!display) std::fprintf(stderr, "%s: cannot open %s\n", program, server.name().c_str());
  return display;
}
