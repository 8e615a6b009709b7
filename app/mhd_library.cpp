/*
 * Opens libmicrohttpd at run time and stores the addresses of its functions in one shared table,
 * through which the server then calls them.
 */
#include "mhd_library.h"

#include "shared_library.h"

MhdLibrary g_mhd;

bool load_mhd(std::string& error) {
  // QUORVEL_MHD_SONAME: the library the build was configured with.
  void* library = open_library(QUORVEL_MHD_SONAME, error);
  // The chain stops at the first failure: later functions are not looked up, and `error` is left
  // describing that one cause.
  return library && find_function(library, "MHD_start_daemon", g_mhd.MHD_start_daemon, error) &&
         find_function(library, "MHD_stop_daemon", g_mhd.MHD_stop_daemon, error) &&
         find_function(library, "MHD_lookup_connection_value", g_mhd.MHD_lookup_connection_value, error) &&
         find_function(library, "MHD_create_response_from_buffer", g_mhd.MHD_create_response_from_buffer, error) &&
         find_function(library, "MHD_add_response_header", g_mhd.MHD_add_response_header, error) &&
         find_function(library, "MHD_queue_response", g_mhd.MHD_queue_response, error) &&
         find_function(library, "MHD_destroy_response", g_mhd.MHD_destroy_response, error);
}
