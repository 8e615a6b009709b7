// The ranked table, in two steps so that a scan can read names and limits
// for the shown rows between sorting and formatting.
#pragma once

#include <vector>

#include "quorvel.h"

void sort_rows(std::vector<Proc>& rows);

// How many of `rows` a report of `n` shows.
int shown_rows(const std::vector<Proc>& rows, int n);

// Appends the header and the first `n` of the already sorted `rows`.
void append_report(Result& r, const std::vector<Proc>& rows, int n, int trend,
                   const char* cache_path);
