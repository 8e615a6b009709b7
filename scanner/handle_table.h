// The Windows system's handle table read as a process table: every
// process's count of open handles, its name from a process snapshot, and
// its handles' object types. Windows build only (handle_table_win32.cpp);
// the process table functions turn to it for the root kHandleTable.
#pragma once

#include <string>
#include <vector>

#include "owners.h"
#include "proc_table.h"

// One count per process that holds handles; a process of the snapshot with
// none visible to us is unreadable. False with the reason when the system
// gives no handle table at all.
bool scan_handle_table(Scan& scan, std::string& error);

// The process's executable name; left empty when the process is gone.
void read_handle_comm(Proc& row);

// The process's handles in handle order, each with its object type as its
// kind and, for a file on a disk, the file's path as its target. False with
// the reason when the process's handles cannot be duplicated for a look.
bool list_handles(int pid, std::vector<FdEntry>& entries, std::string& error);
