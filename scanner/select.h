// The select step between the scan and the ranking: predicates over the
// scanned rows, applied before any read that costs a file per process.
#pragma once

#include <string>
#include <vector>

#include "leak_options.h"
#include "proc_table.h"
#include "quorvel.h"

// True when `pid` is one of those asked for (or none were).
bool pid_selected(const LeakOptions& o, int pid);
// True when `uid` owns a process asked for (or no owners were).
bool owner_selected(const LeakOptions& o, int uid);

// True when any filter is given, so that a scan's rows are not all processes.
bool filters_given(const LeakOptions& o);

// Keeps the rows every filter of `o` admits, in their order. Ids and
// owners come from the scan; only the rows left then pay for their names,
// and only when "-c" asks for them; every one's command line with "--cmdline".
void select_rows(const char* proc_root, const LeakOptions& o, std::vector<Proc>& rows);

// How many of the unreadable processes `rows` the filters may admit: those
// whose id and owner pass and whose name matches or cannot be read; kernel
// threads, which hold no descriptors, are none of them.
int count_unreadable_selected(const char* proc_root, const LeakOptions& o, std::vector<Proc> rows);

// True when a process the table hides from us (another user's) could be
// among those `o` selects: not when every "-p" id is in `scan` (its rows
// before the selection, or its unreadable ones), nor when "-u" names only
// `own_uid`.
bool hidden_may_be_selected(const LeakOptions& o, const Scan& scan, int own_uid);

// True when the ranking or the report needs every selected row's limits,
// or its name, not just the shown rows'.
bool needs_all_limits(const LeakOptions& o);
bool needs_all_names(const LeakOptions& o);
// True when a filter or the groups need every process's owner.
bool needs_owners(const LeakOptions& o);
