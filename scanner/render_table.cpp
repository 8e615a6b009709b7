/*
 * Fixes the layout once from the shown rows, then appends for each its line, any warning and its
 * extra text.
 */
#include "render_table.h"

#include "fd_share.h"
#include "printable.h"

std::string render_table(const std::vector<Proc>& rows, int shown, bool trend,
                         const std::vector<std::string>& under, const ChosenColumns& chosen) {
  const TableLayout layout = layout_columns(chosen, rows, shown, trend);
  std::string out = layout_header(layout);
  for (int i = 0; i < shown; ++i) {
    const size_t at = static_cast<size_t>(i);
    const Proc& p = rows[at];
    out += layout_line(layout, column_row(chosen, rows, i, trend));
    const long pct = fd_percent(p);
    if (pct >= kWarnPercent)
      out += fmt("       ^ WARNING: %s at %ld%% of FD limit\n", printable(p.comm).c_str(), pct);
    // `under` may be shorter than the shown rows, or empty; rows past its end add nothing.
    if (at < under.size()) out += under[at];
  }
  return out;
}
