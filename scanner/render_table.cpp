#include "render_table.h"

#include "fd_share.h"
#include "printable.h"

namespace {

std::string trend_text(long fds, long prev) {
  if (prev < 0) return "new";
  if (fds > prev) return fmt("\xE2\x96\xB2 +%ld since last check", fds - prev);
  if (fds == prev) return "=";
  return fmt("\xE2\x96\xBC -%ld", prev - fds);
}

}  // namespace

std::string render_table(const std::vector<Proc>& rows, int shown, bool trend,
                         const std::vector<std::string>& under) {
  std::string out = fmt("%-6s %-20s %6s %10s  %s\n", "PID", "COMMAND", "FDs", "LIMIT", "TREND");
  for (int i = 0; i < shown; ++i) {
    const Proc& p = rows[static_cast<size_t>(i)];
    const std::string name = printable(p.comm);
    // The column holds 20 bytes; a character cut there leaves its first
    // bytes without the rest, so they print as "?" too.
    const std::string column = printable(name.substr(0, 20));
    const std::string trend_str = trend ? trend_text(p.fds, p.prev) : "";
    out += fmt("%-6d %-20.20s %6ld %10ld  %s\n", p.pid, column.c_str(), static_cast<long>(p.fds),
               static_cast<long>(p.limit), trend_str.c_str());
    const long pct = fd_percent(p);
    if (pct >= kWarnPercent)
      out += fmt("       ^ WARNING: %s at %ld%% of FD limit\n", name.c_str(), pct);
    if (static_cast<size_t>(i) < under.size()) out += under[static_cast<size_t>(i)];
  }
  return out;
}
