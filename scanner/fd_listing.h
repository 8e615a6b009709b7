// Reading what a process's descriptors are: "--types" for the shown rows,
// "--fds" for one process.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "fd_kinds.h"
#include "quorvel.h"
#include "scan_options.h"

// The kinds of the first `shown` of `rows`, read from below `root`.
std::vector<RowKinds> shown_row_kinds(const char* root, const std::vector<Proc>& rows, int shown);

// The descriptors of process `pid`; false with the error (exit 1) in `r`
// when it does not exist or cannot be read.
bool read_fds_of(const char* root, int pid, std::vector<FdEntry>& entries, Result& r);

// What each of process `pid`'s descriptors is, as "--types" counts it, by
// descriptor; empty when they cannot be read (it has ended).
std::map<int, std::string> fd_keys_of(const char* root, int pid);

// The listing of process `pid` (with `summary`, its distinct targets) in
// `format`, or the error (exit 1) when it does not exist or cannot be read.
Result fd_listing_result(const char* root, int pid, OutputFormat format, bool summary);
