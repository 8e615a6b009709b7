#include "rank.h"

#include <algorithm>

void rank_rows(std::vector<Proc>& rows) {
  std::sort(rows.begin(), rows.end(), [](const Proc& a, const Proc& b) {
    return a.fds != b.fds ? a.fds > b.fds : a.pid < b.pid;
  });
}

int shown_rows(size_t total, int count) {
  if (count <= 0) return 0;
  return total < static_cast<size_t>(count) ? static_cast<int>(total) : count;
}
