// Rectangles of the Win32 layer in 64-bit coordinates.
#pragma once

#include <algorithm>

namespace x11_win32 {

// A rectangle [x0, x1) by [y0, y1) in 64 bits: sizes and offsets from the
// caller are turned into one before any arithmetic, so none can overflow on
// the way to a buffer.
struct Box {
  long long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  long long width() const { return x1 - x0; }
  long long height() const { return y1 - y0; }
};
inline Box box_of(long long x, long long y, unsigned long long width, unsigned long long height) {
  return {x, y, x + static_cast<long long>(width), y + static_cast<long long>(height)};
}
inline Box intersect(const Box& a, const Box& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
// The box around both; an empty box adds nothing.
inline Box united(const Box& a, const Box& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
inline bool contains(const Box& outer, const Box& inner) {
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 &&
         inner.y1 <= outer.y1;
}

}  // namespace x11_win32
