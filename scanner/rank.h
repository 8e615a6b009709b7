// The ranking of a scan: most descriptors first, ties by process id, so the
// order is the same on every C library.
#pragma once

#include <cstddef>
#include <vector>

#include "leak_options.h"
#include "quorvel.h"

// Rows in order: only the first `ordered` of them where no more are shown
// or written; those after them in no set order.
constexpr size_t kAllRows = static_cast<size_t>(-1);
void rank_rows(std::vector<Proc>& rows, size_t ordered = kAllRows);

// The ranking a "--sort" key asks for; ties by process id. `percent` puts
// the row nearest its soft limit first and rows without a limit last; it
// and `name` need the rows' details read before. `growth`, `rate` and `eta`
// (soonest first) need the previous counts, `since` seconds ago, and put
// the rows without one last.
void rank_rows_by(std::vector<Proc>& rows, SortKey key, double since = -1, size_t ordered = kAllRows);

// The share of its soft limit that `p` holds (above 1 where the limit was
// lowered under the count); 0 without a limit.
double fd_ratio(const Proc& p);

// How many of `total` rows a report of `count` shows.
int shown_rows(size_t total, int count);
