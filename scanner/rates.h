// How fast a process's count moves: growth since the previous scan, the
// rate per second and the time until its soft limit at that rate. Pure
// functions of a row whose `prev` is set and the seconds since that scan.
#pragma once

#include <optional>
#include <string>

#include "quorvel.h"

// Count minus the previous count; none for a new process.
std::optional<long> growth_of(const Proc& p);

// Descriptors per second over the `since` seconds; none without a previous
// count or a time base (`since` <= 0).
std::optional<double> rate_of(const Proc& p, double since);

// Whole seconds until the soft limit at that rate, 0 at or past it; none
// when the count does not grow or the process has no soft limit.
std::optional<long long> eta_of(const Proc& p, double since);

// "45s", "25m", "3h12m", "2d5h": the two largest units, a zero second one
// left out; "-" for none.
std::string eta_text(std::optional<long long> seconds);

// "+40/min", "-2.5/min": a per-second rate per minute; "-" for none.
std::string rate_text(std::optional<double> per_second);
