// Dashed lines with the pixels the X server draws, in dashes of the default
// list (4 on, 4 off) from offset 0: thin ones as the pixels of its thin
// line, counted from the first end point along the longer axis; wide ones
// along an axis as one wide line per dash. The subset has no call that
// changes a GC's dashes.
#include "x11_win32_impl.h"

namespace x11_win32 {

namespace {

const long long kDashOn = 4, kDashPeriod = 8;

}  // namespace

std::vector<POINT> dashed_line_pixels(long long x1, long long y1, long long x2, long long y2,
                                      const Box& limit) {
  std::vector<POINT> pixels;
  const bool x_major = std::llabs(x2 - x1) >= std::llabs(y2 - y1);
  const long long n = x_major ? std::llabs(x2 - x1) : std::llabs(y2 - y1);
  const long long major1 = x_major ? x1 : y1, minor1 = x_major ? y1 : x1;
  const long long step = (x_major ? x2 - x1 : y2 - y1) >= 0 ? 1 : -1;
  const long long rise = x_major ? y2 - y1 : x2 - x1;
  // Only the steps whose pixels can fall inside the buffer.
  const long long lo = x_major ? limit.x0 : limit.y0, hi = (x_major ? limit.x1 : limit.y1) - 1;
  long long first = step > 0 ? lo - major1 : major1 - hi, last = step > 0 ? hi - major1 : major1 - lo;
  first = std::max(first, 0LL);
  last = std::min(last, n);
  for (long long i = first; i <= last; ++i) {
    if (i % kDashPeriod >= kDashOn) continue;
    // The minor coordinate rounded to the nearest pixel, halves toward
    // where the line is going; in 128 bits, as coordinates span 32.
    const unsigned __int128 up =
        n == 0 ? 0
               : (static_cast<unsigned __int128>(2 * static_cast<unsigned long long>(std::llabs(rise))) *
                      static_cast<unsigned long long>(i) +
                  static_cast<unsigned long long>(n)) /
                     (2 * static_cast<unsigned __int128>(n));
    const long long minor = minor1 + (rise >= 0 ? 1 : -1) * static_cast<long long>(up);
    const long long major = major1 + step * i;
    pixels.push_back({static_cast<LONG>(x_major ? major : minor),
                      static_cast<LONG>(x_major ? minor : major)});
  }
  return pixels;
}

Box wide_dashed_line_spans(const Applied& applied, const _XGC& gc, long long x1, long long y1,
                           long long x2, long long y2) {
  const long long length = std::llabs(x2 - x1) + std::llabs(y2 - y1);  // one of them is 0
  const long long sx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, sy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
  Box covered;
  for (long long start = 0; start < length; start += kDashPeriod) {
    const long long end = std::min(start + kDashOn, length);
    covered = united(covered, wide_line_spans(applied, gc, x1 + sx * start, y1 + sy * start,
                                              x1 + sx * end, y1 + sy * end));
  }
  return covered;
}

}  // namespace x11_win32
