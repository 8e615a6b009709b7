// The growth part of "--check": how soon, at its rate since the previous
// check, a selected process reaches its soft limit, judged against
// "--eta-warn" and "--eta-crit".
#pragma once

#include <string>
#include <vector>

#include "leak_options.h"
#include "proc_table.h"

// The row that reaches its soft limit soonest over `since` seconds of
// history; -1 when none grows toward a limit.
int soonest_row(const std::vector<Proc>& rows, double since);

// Adds the growth part's verdict to the check's: `status` (0 OK, 1
// WARNING, 2 CRITICAL) becomes the worse of the two, the text of the worse
// leads `text`, and `perf` gains "eta=".
void add_eta_part(const Scan& scan, const LeakOptions& o, int& status, std::string& text, std::string& perf);
