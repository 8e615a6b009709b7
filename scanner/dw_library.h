// elfutils' libdw, opened by the runs that "--trace" alone, to name the
// traced stacks: linked in, it would be loaded at every start of the
// program.
#pragma once

#include <elfutils/libdwfl.h>

#include <string>

// The library's functions the frame namer calls, under their own names.
struct DwLibrary {
  decltype(&::dwfl_begin) dwfl_begin;
  decltype(&::dwfl_end) dwfl_end;
  decltype(&::dwfl_linux_proc_find_elf) dwfl_linux_proc_find_elf;
  decltype(&::dwfl_standard_find_debuginfo) dwfl_standard_find_debuginfo;
  decltype(&::dwfl_report_begin_add) dwfl_report_begin_add;
  decltype(&::dwfl_linux_proc_report) dwfl_linux_proc_report;
  decltype(&::dwfl_report_end) dwfl_report_end;
  decltype(&::dwfl_addrmodule) dwfl_addrmodule;
  decltype(&::dwfl_module_info) dwfl_module_info;
  decltype(&::dwfl_module_addrinfo) dwfl_module_addrinfo;
  decltype(&::dwfl_module_getsrc) dwfl_module_getsrc;
  decltype(&::dwfl_lineinfo) dwfl_lineinfo;
  decltype(&::dwfl_module_eh_cfi) dwfl_module_eh_cfi;
  decltype(&::dwarf_cfi_addrframe) dwarf_cfi_addrframe;
  decltype(&::dwarf_frame_cfa) dwarf_frame_cfa;
  decltype(&::dwarf_frame_register) dwarf_frame_register;
};

// Filled by load_libdw, used only after it succeeded.
extern DwLibrary g_libdw;

// Opens the library and finds all of g_libdw; false with the reason in
// `error`.
bool load_libdw(std::string& error);
