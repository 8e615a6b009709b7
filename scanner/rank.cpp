#include "rank.h"

#include <cstddef>
#include <algorithm>
#include <cstring>
#include <optional>

#include "rates.h"

namespace {

// A row carries its 256-byte name: sorting thousands of them by swapping
// moves them many times over. Sort their indexes, then put each row in its
// place once, following the permutation's cycles, without a second table.
// Only the first `ordered` places are sorted (a top ten of thousands); the
// rows after them follow in no set order.
template <class Less>
void sort_rows(std::vector<Proc>& rows, size_t ordered, Less less) {
  const size_t n = rows.size();
  std::vector<size_t> order(n);  // order[i]: the row that belongs at i
  for (size_t i = 0; i < n; ++i) order[i] = i;
  const auto by_row = [&](size_t a, size_t b) { return less(rows[a], rows[b]); };
  if (ordered < n)
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(ordered), order.end(), by_row);
  else
    std::sort(order.begin(), order.end(), by_row);
  std::vector<bool> placed(n);
  for (size_t start = 0; start < n; ++start) {
    if (placed[start]) continue;
    const Proc first = rows[start];
    size_t at = start;
    for (size_t step = 0; step < n; ++step) {
      placed[at] = true;
      const size_t from = order[at];
      if (from == start) break;
      rows[at] = rows[from];
      at = from;
    }
    rows[at] = first;
  }
}

}  // namespace

void rank_rows(std::vector<Proc>& rows, size_t ordered) {
  sort_rows(rows, ordered, [](const Proc& a, const Proc& b) { return a.fds != b.fds ? a.fds > b.fds : a.pid < b.pid; });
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

// The one of a and b with a value first, then the smaller (`ascending`) or
// larger value; 0 when neither has one or both are equal.
template <class T>
int compare_known(const std::optional<T>& a, const std::optional<T>& b, bool ascending) {
  if (a.has_value() != b.has_value()) return a ? -1 : 1;
  if (!a || *a == *b) return 0;
  return (*a < *b) == ascending ? -1 : 1;
}

}  // namespace

void rank_rows_by(std::vector<Proc>& rows, SortKey key, double since, size_t ordered) {
  if (key == SortKey::kFds) return rank_rows(rows, ordered);
  sort_rows(rows, ordered, [key, since](const Proc& a, const Proc& b) {
    int c = 0;
    if (key == SortKey::kPercent) c = compare_headroom(a, b);
    if (key == SortKey::kName) c = std::strcmp(a.comm, b.comm);
    if (key == SortKey::kGrowth) c = compare_known(growth_of(a), growth_of(b), false);
    if (key == SortKey::kRate) c = compare_known(rate_of(a, since), rate_of(b, since), false);
    if (key == SortKey::kEta) c = compare_known(eta_of(a, since), eta_of(b, since), true);
    return c != 0 ? c < 0 : a.pid < b.pid;
  });
}

int shown_rows(size_t total, int count) {
  if (count <= 0) return 0;
  return total < static_cast<size_t>(count) ? static_cast<int>(total) : count;
}

double fd_ratio(const Proc& p) { return p.limit > 0 ? static_cast<double>(p.fds) / p.limit : 0; }
