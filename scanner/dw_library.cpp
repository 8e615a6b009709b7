/*
 * Binds libdw at run time: it opens the configured library and looks up each function by name,
 * storing the addresses in one global table.
 */
#include "dw_library.h"

#include "shared_library.h"

// Static storage makes every pointer start as null, though the struct gives no initial values.
DwLibrary g_libdw;

bool load_libdw(std::string& error) {
  // QUORVEL_LIBDW_SONAME: the library the build was configured with.
  void* library = open_library(QUORVEL_LIBDW_SONAME, error);
  DwLibrary& l = g_libdw;
  // Evaluation stops at the first failure, so no lookup runs on a null library and no later one
  // can overwrite `error`. Pointers already found stay set, so only the return value tells whether
  // the table is complete.
  return library && find_function(library, "dwfl_begin", l.dwfl_begin, error) &&
         find_function(library, "dwfl_end", l.dwfl_end, error) &&
         find_function(library, "dwfl_linux_proc_find_elf", l.dwfl_linux_proc_find_elf, error) &&
         find_function(library, "dwfl_standard_find_debuginfo", l.dwfl_standard_find_debuginfo, error) &&
         find_function(library, "dwfl_report_begin_add", l.dwfl_report_begin_add, error) &&
         find_function(library, "dwfl_linux_proc_report", l.dwfl_linux_proc_report, error) &&
         find_function(library, "dwfl_report_end", l.dwfl_report_end, error) &&
         find_function(library, "dwfl_addrmodule", l.dwfl_addrmodule, error) &&
         find_function(library, "dwfl_module_info", l.dwfl_module_info, error) &&
         find_function(library, "dwfl_module_addrinfo", l.dwfl_module_addrinfo, error) &&
         find_function(library, "dwfl_module_getsrc", l.dwfl_module_getsrc, error) &&
         find_function(library, "dwfl_lineinfo", l.dwfl_lineinfo, error) &&
         find_function(library, "dwfl_module_eh_cfi", l.dwfl_module_eh_cfi, error) &&
         find_function(library, "dwarf_cfi_addrframe", l.dwarf_cfi_addrframe, error) &&
         find_function(library, "dwarf_frame_cfa", l.dwarf_frame_cfa, error) &&
         find_function(library, "dwarf_frame_register", l.dwarf_frame_register, error);
}
