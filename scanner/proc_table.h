// Reading the process table. The scan costs one directory open per process;
// names and limits are read afterwards, only for the rows a report shows.
// One implementation per platform: proc_table_linux.cpp, proc_table_win32.cpp.
#pragma once

#include <string>
#include <vector>

#include "quorvel.h"

// Appends one row (pid and fds) for every process entry of `root` whose
// descriptor directory can be opened, in directory order. False with the
// system's error text when `root` itself cannot be opened.
bool scan_proc_table(const char* root, std::vector<Proc>& rows, std::string& error);

// Fills `comm` and `limit` of `row` from the process's files; a file that
// cannot be read leaves the field empty or 0.
void read_proc_details(const char* root, Proc& row);
