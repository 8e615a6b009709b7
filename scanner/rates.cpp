/*
 * Derives growth from a row's two counts, then a rate or a time to the soft limit, and words both
 * for display. A missing value travels as an empty optional and ends as "-".
 */
#include "rates.h"

#include <cmath>

std::optional<long> growth_of(const Proc& p) {
  if (p.prev < 0) return std::nullopt;
  return static_cast<long>(p.fds) - p.prev;
}

std::optional<double> rate_of(const Proc& p, double since) {
  const std::optional<long> growth = growth_of(p);
  // Written as a negation so that a NaN `since` also gives none.
  if (!growth || !(since > 0)) return std::nullopt;
  return static_cast<double>(*growth) / since;
}

std::optional<long long> eta_of(const Proc& p, double since) {
  const std::optional<long> growth = growth_of(p);
  if (!growth || *growth <= 0 || !(since > 0) || p.limit <= 0) return std::nullopt;
  // Tested after growth, so a full process that is not growing gets none, not 0.
  if (p.fds >= p.limit) return 0;
  // From the counts themselves rather than the rounded rate; the tiny
  // allowance keeps a whole quotient from landing a hair below itself.
  const double left = static_cast<double>(p.limit - p.fds) * since / static_cast<double>(*growth);
  return static_cast<long long>(std::floor(left + 1e-9));
}

std::string eta_text(std::optional<long long> seconds) {
  if (!seconds) return "-";
  const long long s = *seconds;
  struct Unit {
    long long size;
    char name;
  };
  static const Unit kUnits[] = {{86400, 'd'}, {3600, 'h'}, {60, 'm'}, {1, 's'}};
  for (size_t i = 0; i + 1 < sizeof kUnits / sizeof kUnits[0]; ++i) {
    const Unit& big = kUnits[i];
    if (s < big.size) continue;
    const Unit& small = kUnits[i + 1];
    // 7230 gives 2 hours and a rest of 30 / 60 = 0, so "2h": smaller remainders are dropped, not
    // rounded.
    const long long rest = s % big.size / small.size;
    return rest ? fmt("%lld%c%lld%c", s / big.size, big.name, rest, small.name) : fmt("%lld%c", s / big.size, big.name);
  }
  return fmt("%llds", s);
}

std::string rate_text(std::optional<double> per_second) {
  if (!per_second) return "-";
  const double tenths = std::round(*per_second * 600);  // per minute, to a tenth
  // Also catches tiny negative rates rounded to -0, which would otherwise print with a sign.
  if (tenths == 0) return "0/min";
  if (std::fmod(tenths, 10) == 0) return fmt("%+.0f/min", tenths / 10);
  return fmt("%+.1f/min", tenths / 10);
}
