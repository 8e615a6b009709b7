// Outlines of line width 0, with the pixels the X server chooses. The
// server steps along a quarter of the ellipse one pixel at a time, per
// column while the curve is flat and per row once it is steep, and mirrors
// that quarter into the other three; an arc keeps the stretch of that path
// between the cuts its two angles make in it. Worked out from what Xvfb
// draws for every box up to 30 by 30 and a set of angles.
#include "x11_win32_impl.h"

#include <algorithm>
#include <cmath>

namespace x11_win32 {

namespace {

const int kQuarter = 90 * 64, kTurn = 4 * kQuarter;
const double kRadiansPerUnit = 3.14159265358979323846 / 180.0 / 64.0;

// A pixel centre relative to the ellipse's centre, in half pixels, so that
// the centre of a box of odd width or height is a whole number too: u runs
// right, v down.
struct Half {
  long long u, v;
};

// The top-right quarter, from the top of the ellipse to its right-hand
// end. The curve is h^2 u^2 + w^2 v^2 = w^2 h^2; each step tests the
// midpoint between the two pixels it may move to.
std::vector<Half> top_right_quarter(long long w, long long h) {
  // A circle's equation divided by w^2 stays within 64 bits at any size.
  const long long w2 = w == h ? 1 : w * w, h2 = w == h ? 1 : h * h, r = w == h ? w * w : w2 * h2;
  const auto outside = [&](long long u, long long v) { return h2 * u * u + w2 * v * v - r; };
  const long long side = -(h & 1);  // the row nearest the centre line
  long long u = w & 1, v = -h;
  std::vector<Half> path = {{u, v}};
  // A box of even width has a pixel on the vertical axis; its top row
  // always holds the pixel either side of it too.
  if (w > 0 && w % 2 == 0) path.push_back({u += 2, v});
  // Flat: one column per step, down a row when the midpoint is outside.
  // The server turns to rows where the slope at the next column's left edge
  // passes 1.
  while (v < side && h2 * (u + 1) < w2 * -v) {
    if (outside(u + 2, v + 1) >= 0) v += 2;
    u += 2;
    path.push_back({u, v});
  }
  // Steep: one row per step, out a column when the midpoint is inside.
  while (v < side) {
    if (outside(u + 1, v + 2) <= 0) u += 2;
    v += 2;
    path.push_back({u, v});
  }
  // A thin ellipse reaches the centre line before its end: the rest of that
  // row belongs to it.
  while (u < w) path.push_back({u += 2, v});
  return path;
}

// One quarter's path in the top-right quarter's frame, from the top to the
// side, with the neighbours' end pixels where the axis runs between pixels:
// an angle may cut the path beyond this quarter's own last pixel. A pixel
// on an axis belongs to the quarter that starts there, counter-clockwise.
struct Quarter {
  std::vector<Half> path;
  std::vector<bool> own;
};

Quarter quarter_of(const std::vector<Half>& top_right, long long w, long long h, int quarter) {
  Quarter q{top_right, std::vector<bool>(top_right.size(), true)};
  const bool odd = quarter % 2 == 1;  // runs from the top to the side, counter-clockwise
  if (w % 2 == 1) {
    q.path.insert(q.path.begin(), {-1, -h});
    q.own.insert(q.own.begin(), false);
  } else if (!odd) {
    q.own.front() = false;
  }
  if (h % 2 == 1) {
    q.path.push_back({w, 1});
    q.own.push_back(false);
  } else if (odd) {
    q.own.back() = false;
  }
  return q;
}

// Where an angle (0 <= angle < a full turn) cuts a quarter's path: the
// first pixel, from the top, that lies on the angle's side toward the
// horizontal axis. Near that axis the server measures by rows against the
// height, near the vertical one by columns against the width plus one; the
// octant of the angle itself decides, with sine and cosine of the whole
// angle as the server takes them. An arc whose ends both lie half way
// through a quarter has both cut by columns.
size_t cut(const Quarter& q, long long w, long long h, int angle, bool both_half_way) {
  const int octant = angle / (kQuarter / 2);
  const bool by_rows = (octant % 4 == 0 || octant % 4 == 3) && !both_half_way;
  const double s = std::fabs(std::sin(angle * kRadiansPerUnit)) * static_cast<double>(h);
  const double c = std::fabs(std::cos(angle * kRadiansPerUnit)) * static_cast<double>(w + 1);
  for (size_t i = 0; i < q.path.size(); ++i) {
    const Half& p = q.path[i];
    const double row = static_cast<double>(2 * (std::max(-p.v, 0LL) / 2));
    const double column = static_cast<double>(p.u + 2 + (w & 1));
    if (by_rows ? row <= s : c <= column) return i;
  }
  return q.path.size() - 1;
}

}  // namespace

std::vector<POINT> thin_arc_pixels(int x, int y, unsigned width, unsigned height, int angle1,
                                   int angle2) {
  long long from = angle1, extent = angle2;
  const long long w = width, h = height;
  std::vector<POINT> pixels;
  if (w == 0 && h == 0) return pixels;
  const std::vector<Half> top_right = top_right_quarter(w, h);
  const bool whole = extent >= kTurn || extent <= -kTurn;
  if (extent < 0) {
    from += extent;
    extent = -extent;
  }
  from = ((from % kTurn) + kTurn) % kTurn;
  const long long to = from + extent;
  const bool both_half_way = from % kQuarter == kQuarter / 2 && to % kQuarter == kQuarter / 2;
  const Quarter quarters[2] = {quarter_of(top_right, w, h, 0), quarter_of(top_right, w, h, 1)};
  const long long first = whole ? 0 : from / kQuarter, last = whole ? 3 : to / kQuarter;
  for (long long k = first; k <= last; ++k) {
    const int quarter = static_cast<int>(k % 4);
    const Quarter& q = quarters[quarter % 2];
    const size_t n = q.path.size();
    // Counter-clockwise, even quarters run from the side to the top, odd
    // ones from the top to the side: [low, high] from the top.
    const bool starts_here = !whole && from >= k * kQuarter;
    const bool ends_here = !whole && to < (k + 1) * kQuarter;
    const auto at = [&](long long angle) {
      return cut(q, w, h, static_cast<int>(angle % kTurn), both_half_way);
    };
    size_t low = 0, high = n - 1;
    if (quarter % 2 == 0) {
      if (ends_here) low = at(to);
      if (starts_here) high = at(from);
    } else {
      if (starts_here) low = at(from);
      if (ends_here) high = at(to);
    }
    const long long su = quarter == 0 || quarter == 3 ? 1 : -1;
    const long long sv = quarter == 0 || quarter == 1 ? 1 : -1;
    for (size_t i = low; i <= high && i < n; ++i)
      if (q.own[i])
        pixels.push_back({static_cast<LONG>(x + (su * q.path[i].u + w) / 2),
                          static_cast<LONG>(y + (sv * q.path[i].v + h) / 2)});
  }
  return pixels;
}

}  // namespace x11_win32
