// The ranking of a scan: most descriptors first, ties by process id, so the
// order is the same on every C library.
#pragma once

#include <vector>

#include "quorvel.h"

void rank_rows(std::vector<Proc>& rows);

// How many of `total` rows a report of `count` shows.
int shown_rows(size_t total, int count);
