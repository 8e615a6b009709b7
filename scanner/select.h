// The select step between the scan and the ranking: predicates over the
// scanned rows, applied before any read that costs a file per process.
#pragma once

#include <string>
#include <vector>

#include "leak_options.h"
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

// True when the ranking or the report needs every selected row's limits,
// or its name, not just the shown rows'.
bool needs_all_limits(const LeakOptions& o);
bool needs_all_names(const LeakOptions& o);
