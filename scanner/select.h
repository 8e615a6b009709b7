// The select step: predicates the scan asks of each process before any
// read that costs a file of it, and what the report needs read of all.
#pragma once

#include <string>
#include <vector>

#include "leak_options.h"
#include "proc_table.h"
#include "quorvel.h"
#include "scan_reads.h"

// True when any filter is given, so that a scan's rows are not all processes.
bool filters_given(const LeakOptions& o);

// The filters of `o` as the scan asks them of each process.
Selection selection_of(const LeakOptions& o);

// How many of the unreadable processes `rows` the filters may admit: those
// whose id and owner pass and whose name matches or cannot be read; kernel
// threads, which hold no descriptors, are none of them.
int count_unreadable_selected(const char* proc_root, const LeakOptions& o, const std::vector<Proc>& rows);

// True when a process the table hides from us (another user's) could be
// among those `o` selects: not when every "-p" id is one the scan found
// (`Scan::listed`), nor when "-u" names only `own_uid`.
bool hidden_may_be_selected(const LeakOptions& o, const Scan& scan, int own_uid);

// True when the ranking or the report needs every selected row's limits,
// or its name, not just the shown rows'.
bool needs_all_limits(const LeakOptions& o);
bool needs_all_names(const LeakOptions& o);
// True when a filter or the groups need every process's owner.
bool needs_owners(const LeakOptions& o);
