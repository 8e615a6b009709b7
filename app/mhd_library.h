// libmicrohttpd, opened by the runs that serve "--listen" alone: linked
// in, it and the TLS stack it brings cost every run, "--version" and each
// minute's "--check" among them, about 2 ms at start-up.
#pragma once

#include <microhttpd.h>

#include <string>

// The library's functions the server calls, under their own names.
struct MhdLibrary {
  decltype(&::MHD_start_daemon) MHD_start_daemon;
  decltype(&::MHD_stop_daemon) MHD_stop_daemon;
  decltype(&::MHD_lookup_connection_value) MHD_lookup_connection_value;
  decltype(&::MHD_create_response_from_buffer) MHD_create_response_from_buffer;
  decltype(&::MHD_add_response_header) MHD_add_response_header;
  decltype(&::MHD_queue_response) MHD_queue_response;
  decltype(&::MHD_destroy_response) MHD_destroy_response;
};

// Filled by load_mhd, used by the server only after it succeeded.
extern MhdLibrary g_mhd;

// Opens the library and finds all of g_mhd; false with one line saying
// why in `error`.
bool load_mhd(std::string& error);
