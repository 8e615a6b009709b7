// How close a process is to its soft limit, as every report states it.
#pragma once

#include "quorvel.h"

// A row warns at this share of its soft limit or more.
constexpr long kWarnPercent = 80;

// fds x 100 / soft limit with the fraction dropped; -1 without a soft limit.
inline long fd_percent(const Proc& p) {
  if (p.limit <= 0) return -1;
  return static_cast<long>(static_cast<long long>(p.fds) * 100 / p.limit);
}
