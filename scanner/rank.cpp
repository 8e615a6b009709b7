#include "rank.h"

#include <algorithm>
#include <cstring>

void rank_rows(std::vector<Proc>& rows) {
  std::sort(rows.begin(), rows.end(), [](const Proc& a, const Proc& b) {
    return a.fds != b.fds ? a.fds > b.fds : a.pid < b.pid;
  });
}

namespace {

// a nearer its limit than b: fds/limit compared without rounding.
int compare_headroom(const Proc& a, const Proc& b) {
  if ((a.limit > 0) != (b.limit > 0)) return a.limit > 0 ? -1 : 1;
  if (a.limit <= 0) return 0;
  const long long left = static_cast<long long>(a.fds) * b.limit;
  const long long right = static_cast<long long>(b.fds) * a.limit;
  return left > right ? -1 : left < right ? 1 : 0;
}

}  // namespace

void rank_rows_by(std::vector<Proc>& rows, SortKey key) {
  if (key == SortKey::kFds) return rank_rows(rows);
  std::sort(rows.begin(), rows.end(), [key](const Proc& a, const Proc& b) {
    int c = 0;
    if (key == SortKey::kPercent) c = compare_headroom(a, b);
    if (key == SortKey::kName) c = std::strcmp(a.comm, b.comm);
    return c != 0 ? c < 0 : a.pid < b.pid;
  });
}

int shown_rows(size_t total, int count) {
  if (count <= 0) return 0;
  return total < static_cast<size_t>(count) ? static_cast<int>(total) : count;
}
