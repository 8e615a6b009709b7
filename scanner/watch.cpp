#include "watch.h"

#include <algorithm>

namespace {

long lines_of(const std::string& text) { return static_cast<long>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

Result run_watch(const LeakOptions& o, const WatchReport& report, bool keep) {
  const bool redraw = !keep && watch_on_terminal();
  watch_begin();
  TrendHistory previous;
  long shown_lines = 0;
  Result end;
  for (long n = 1; o.reports == 0 || n <= o.reports; ++n) {
    TrendHistory next;
    Result r = report(n == 1 ? nullptr : &previous, next);
    if (r.code != 0) {
      end = r;
      break;
    }
    // Back to the first line of the report before and clear from there:
    // only our own lines are overwritten, and the terminal keeps its modes.
    if (redraw && shown_lines > 0) r.out = fmt("\x1b[%ldA\r\x1b[J", shown_lines) + r.out;
    shown_lines = lines_of(r.out);
    print_result(r);
    previous = std::move(next);
    if ((o.reports == 0 || n < o.reports) && !watch_wait(o.watch)) break;
  }
  watch_end();
  return end;
}
