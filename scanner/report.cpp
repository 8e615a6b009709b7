/*
 * Ranks processes by open descriptor count and appends them to r.out as a fixed-width table.
 * format_report sorts first, because append_report takes rows from the front in whatever order
 * they stand. The trend column sets each count against an earlier one, and a row close to its
 * limit gets a warning line beneath it.
 */
#include "report.h"

#include <cstdlib>
#include <string>

#include "trend_cache.h"

// Descending order for qsort; comparing rather than subtracting cannot overflow.
int cmp(const void* a, const void* b) {
  int fa = static_cast<const Proc*>(a)->fds;
  int fb = static_cast<const Proc*>(b)->fds;
  if (fb > fa) return 1;
  if (fb < fa) return -1;
  return 0;
}

void sort_rows(std::vector<Proc>& rows) {
  // qsort moves rows as raw bytes, so Proc has to stay trivially copyable.
  if (!rows.empty()) std::qsort(rows.data(), rows.size(), sizeof(Proc), cmp);
}

int shown_rows(const std::vector<Proc>& rows, int n) {
  int count = static_cast<int>(rows.size());
  if (n < count) count = n;
  return count > 0 ? count : 0;
}

// A command name is chosen by whoever owns the process; a control byte in it
// must not reach the terminal of whoever reads the report.
static std::string printable(const char* comm) {
  std::string s(comm);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return s;
}

static std::string trend_text(long fds, long prev) {
  if (prev < 0) return "new";
  if (fds > prev) return fmt("\xE2\x96\xB2 +%ld since last check", fds - prev);
  if (fds == prev) return "=";
  return fmt("\xE2\x96\xBC -%ld", prev - fds);
}

void append_report(Result& r, const std::vector<Proc>& rows, int n, int trend,
                   const char* cache_path) {
  r.out += fmt("%-6s %-20s %6s %10s  %s\n", "PID", "COMMAND", "FDs", "LIMIT", "TREND");
  int count = shown_rows(rows, n);
  for (int i = 0; i < count; ++i) {
    const Proc& p = rows[i];
    std::string name = printable(p.comm);
    std::string trend_str;
    if (trend) {
      // Only -2 sends the row to the cache file; -1 is passed on and reads as "new".
      long prev = p.prev == -2 ? trend_cache_lookup(cache_path, p.pid) : p.prev;
      trend_str = trend_text(p.fds, prev);
    }
    r.out += fmt("%-6d %-20.20s %6ld %10ld  %s%s\n", p.pid, name.c_str(), static_cast<long>(p.fds),
                 static_cast<long>(p.limit), "", trend_str.c_str());
    if (p.limit > 0) {
      // Widened before the multiplication so that it cannot overflow. The division truncates: 799
      // of 1000 gives 79 and no warning, 800 gives 80 and warns.
      long pct = static_cast<long>(static_cast<long long>(p.fds) * 100 / p.limit);
      if (pct > 79) r.out += fmt("       ^ WARNING: %s at %ld%% of FD limit\n", name.c_str(), pct);
    }
  }
}

void format_report(Result& r, std::vector<Proc>& rows, int n, int trend, const char* cache_path) {
  sort_rows(rows);
  append_report(r, rows, n, trend, cache_path);
}
