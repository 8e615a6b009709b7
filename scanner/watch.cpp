#include "watch.h"

#include <algorithm>

#include "printable.h"

namespace {

long lines_of(const std::string& text) { return static_cast<long>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

std::string watch_first_lines(double interval, const std::string& command, const std::string& time,
                              int width) {
  // watch(1) gives tenths; a finer interval is shown as it was given.
  const double tenths = interval * 10;
  std::string left = tenths == static_cast<double>(static_cast<long long>(tenths)) ? fmt("Every %.1fs: ", interval)
                                                                                   : fmt("Every %gs: ", interval);
  left += printable(command);
  // A line the terminal wraps would throw off the count of lines to redraw:
  // a long command is cut, as watch(1) cuts it.
  const size_t room = width > 0 ? static_cast<size_t>(width) : 80;
  if (room <= time.size() + 2) {  // no room for the time: the start of the line alone
    left.resize(std::min(left.size(), room));
    return left + "\n\n";
  }
  left.resize(std::min(left.size(), room - time.size() - 2));
  return left + std::string(room - left.size() - time.size(), ' ') + time + "\n\n";
}

Result run_watch(const LeakOptions& o, const WatchReport& report, const WatchScreen& screen) {
  const bool terminal = watch_on_terminal();
  const bool redraw = terminal && !screen.keep;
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
    if (redraw) r.out = watch_first_lines(o.watch, screen.command, watch_local_time(), terminal_width()) + r.out;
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
