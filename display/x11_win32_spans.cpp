// The shapes whose pixels GDI chooses differently from X: wide lines with
// butt or round caps, wide arcs, filled slices and chords of ellipses. Their
// pixels are chosen as the X protocol defines them (pixel centres at integer
// coordinates, inside the shape; on its edge when the inside lies to the
// right, or straight below), as runs of one row each. The pixels of thin
// arcs and dashes, which follow the server's thin paths instead, are
// painted here too.
#include "x11_win32_impl.h"

#include <algorithm>
#include <cmath>

namespace x11_win32 {

namespace {

const int kQuarterTurn = 90 * 64;
const double kRadiansPerUnit = 3.14159265358979323846 / 180.0 / 64.0;

// X's rule for a pixel centre on a shape's edge: taken when the inside,
// in direction (ix, iy) on the screen, lies to the right, or straight below.
bool edge_taken(double ix, double iy) { return ix > 0 || (ix == 0 && iy > 0); }

// The point at `angle` (1/64 degree, counter-clockwise from 3 o'clock) on
// the ellipse of radii rx, ry, relative to its centre, on the screen (y
// down). X's angles of an ellipse are those of the circle it is stretched
// from. Exact at multiples of 90 degrees, where pixel centres fall on a
// slice's edges.
void on_ellipse(int angle, double rx, double ry, double& dx, double& dy) {
  const int a = ((angle % (4 * kQuarterTurn)) + 4 * kQuarterTurn) % (4 * kQuarterTurn);
  if (a % kQuarterTurn == 0) {
    const int quarter = a / kQuarterTurn;
    dx = quarter == 0 ? rx : quarter == 2 ? -rx : 0;
    dy = quarter == 1 ? -ry : quarter == 3 ? ry : 0;
    return;
  }
  dx = std::cos(a * kRadiansPerUnit) * rx;
  dy = -std::sin(a * kRadiansPerUnit) * ry;
}

bool whole_turn(int angle2) { return angle2 >= 4 * kQuarterTurn || angle2 <= -4 * kQuarterTurn; }

// Whether (px, py), relative to the centre, lies in the slice from angle1
// through angle2 more (angle2 may be negative) of the ellipse of radii rx,
// ry; edges by X's rule.
struct Slice {
  bool whole;
  double sx, sy, ex, ey;  // start and end points, counter-clockwise from start
  bool wide;              // more than half a turn

  Slice(int angle1, int angle2, double rx, double ry) : whole(whole_turn(angle2)) {
    const int start = angle2 >= 0 ? angle1 : angle1 + angle2;
    on_ellipse(start, rx, ry, sx, sy);
    on_ellipse(start + std::abs(angle2), rx, ry, ex, ey);
    wide = std::abs(angle2) > 2 * kQuarterTurn;
  }

  // Positive when (x, y) lies counter-clockwise of direction (dx, dy) on
  // the screen.
  static double side(double dx, double dy, double x, double y) { return dy * x - dx * y; }

  bool contains(double x, double y) const {
    if (whole) return true;
    const double after_start = side(sx, sy, x, y), before_end = -side(ex, ey, x, y);
    // On an edge ray the inside lies counter-clockwise of the start edge
    // and clockwise of the end edge: those directions decide, by X's rule.
    const bool on_start = after_start == 0 && sx * x + sy * y > 0;
    const bool on_end = before_end == 0 && ex * x + ey * y > 0;
    if (on_start || on_end) {
      if (on_start && !edge_taken(sy, -sx)) return false;
      if (on_end && !edge_taken(-ey, ex)) return false;
      return true;
    }
    // The apex lies on both edges: X takes it when the slice holds the
    // direction just right of it (and below, for an edge that runs right).
    if (x == 0 && y == 0) return contains(1, 1e-9);
    return wide ? after_start > 0 || before_end > 0 : after_start > 0 && before_end > 0;
  }
};

// Runs of the pixels of `box` (clipped to `limit`) that `inside` takes.
template <typename Inside>
void runs_of(const Box& box, const Box& limit, Inside inside, std::vector<RECT>& out) {
  const Box b = intersect(box, limit);
  for (long long y = b.y0; y < b.y1; ++y) {
    long long x = b.x0;
    while (x < b.x1) {
      if (!inside(x, y)) {
        ++x;
        continue;
      }
      const long long x0 = x;
      while (x < b.x1 && inside(x, y)) ++x;
      out.push_back({static_cast<LONG>(x0), static_cast<LONG>(y), static_cast<LONG>(x),
                     static_cast<LONG>(y + 1)});
    }
  }
}

// Fills the runs with the foreground, under the GC's clip and raster
// operation. A plain copy without a clip goes straight into the buffer's
// memory: a rounded corner is then no GDI call at all.
void paint(const Applied& applied, const _XGC& gc, const std::vector<RECT>& runs) {
  if (runs.empty()) return;
  DrawableImpl& d = *applied.target;
  if (!applied.clipped && gc.function == GXcopy && d.pixels) {
    const uint32_t pixel = static_cast<uint32_t>(gc.foreground & 0xFFFFFF);
    for (const RECT& r : runs)
      std::fill_n(d.pixels + static_cast<size_t>(r.top) * d.width + r.left, r.right - r.left, pixel);
    return;
  }
  HRGN region = region_of(runs);
  if (!region) return;
  FillRgn(applied.hdc, region, applied.ink);
  DeleteObject(region);
}

// The feet of the normals through a point: where the ellipse of radii rx,
// ry around the origin (y up) meets its normals through (px, py), by the
// parameter t of (rx cos t, ry sin t). The distance's derivative along the
// ellipse changes sign at each; an arc of the ellipse sweeps the point with
// its pen when one of them lies on the arc within half the pen's width.
struct Foot {
  double t, distance;
  double x, y;  // the foot itself
};

double along(double rx, double ry, double px, double py, double t) {
  return (ry * ry - rx * rx) * std::sin(t) * std::cos(t) + rx * px * std::sin(t) -
         ry * py * std::cos(t);
}

Foot foot_at(double rx, double ry, double px, double py, double t) {
  const double x = rx * std::cos(t), y = ry * std::sin(t);
  return {t, std::hypot(x - px, y - py), x, y};
}

// Every foot in [t0, t1], from the sign changes at `steps` samples.
template <typename Each>
void feet_between(double rx, double ry, double px, double py, double t0, double t1, int steps,
                  Each each) {
  double lo = t0, before = along(rx, ry, px, py, t0);
  for (int i = 1; i <= steps; ++i) {
    const double hi = t0 + (t1 - t0) * i / steps, after = along(rx, ry, px, py, hi);
    if ((before < 0) != (after < 0) || after == 0) {
      double a = lo, b = hi;
      const bool rising = before < 0;
      for (int k = 0; k < 60; ++k) {
        const double m = (a + b) / 2;
        ((along(rx, ry, px, py, m) < 0) == rising ? a : b) = m;
      }
      each(foot_at(rx, ry, px, py, (a + b) / 2));
    }
    lo = hi;
    before = after;
  }
}

// The nearest foot. A point on an axis whose nearest foot is that axis's
// end gets the end exactly: pixel centres on the band's edges lie there.
Foot nearest_foot(double rx, double ry, double px, double py) {
  const double right_angle = 2 * std::atan(1.0);
  const double x = std::fabs(px), y = std::fabs(py);
  const Foot side = {0, std::hypot(rx - x, y), rx, 0};
  const Foot top = {right_angle, std::hypot(x, ry - y), 0, ry};
  Foot best = side.distance < top.distance ? side : top;
  feet_between(rx, ry, x, y, 0, right_angle, 16, [&](const Foot& f) {
    if (f.distance < best.distance) best = f;
  });
  const double kSame = 1e-9;
  if (x == 0 && top.distance < best.distance + kSame) best = top;
  if (y == 0 && side.distance < best.distance + kSame) best = side;
  // Back into the point's own quarter.
  if (px < 0) {
    best.t = 2 * right_angle - best.t;
    best.x = -best.x;
  }
  if (py < 0) {
    best.t = -best.t;
    best.y = -best.y;
  }
  return best;
}

// A circle's band, between the circles of radius r - half and r + half,
// from squared distances, which are exact: a centre on either edge (as at
// 3:4:5 from the centre) takes X's rule there, toward the ring's middle.
// (dx, dy) runs right and up.
bool in_ring(double r, double half, double dx, double dy) {
  const double d2 = dx * dx + dy * dy, outer = r + half, inner = r - half;
  if (d2 == outer * outer) return edge_taken(-dx, dy);
  if (inner > 0 && d2 == inner * inner) return edge_taken(dx, -dy);
  return d2 < outer * outer && (inner <= 0 || d2 > inner * inner);
}

// An ellipse's band, from the nearest foot. The feet are found in floating
// point, so a distance within rounding of half the width is a centre on the
// band's edge (as where the foot lies at 3:4:5 from it): the inside lies
// toward the foot, and for a centre on an axis toward the foot's mirror
// image across it too, which is as near; either side taken takes it.
bool in_ellipse_band(const Foot& f, double half, double dx, double dy) {
  const double kRounding = 1e-9;
  if (std::fabs(f.distance - half) > kRounding) return f.distance < half;
  return edge_taken(f.x - dx, dy - f.y) || (dy == 0 && edge_taken(f.x - dx, dy + f.y)) ||
         (dx == 0 && edge_taken(-f.x - dx, dy - f.y));
}

// Whether pixel centre (px, py) lies in the rectangle of a line from
// (x1, y1) to (x2, y2) `line_width` wide, in integers: the distance along the
// line against its length and across it against half the width, both
// squared where need be, so a centre on a slanted edge (as on a line of
// 3:4:5) takes X's rule exactly.
bool in_line_rectangle(long long x1, long long y1, long long x2, long long y2, int line_width,
                       long long px, long long py) {
  using Wide = __int128;
  const Wide dx = x2 - x1, dy = y2 - y1, rx = px - x1, ry = py - y1;
  const Wide length2 = dx * dx + dy * dy, along = dx * rx + dy * ry, across = dx * ry - dy * rx;
  const Wide across2 = 4 * across * across, reach2 = Wide{line_width} * line_width * length2;
  if (along < 0 || along > length2 || across2 > reach2) return false;
  // On an edge the inside lies along the line from its start edge, back
  // from its end edge, and toward the path from either side.
  const auto taken = [](Wide ix, Wide iy) { return ix > 0 || (ix == 0 && iy > 0); };
  if (along == 0 && !taken(dx, dy)) return false;
  if (along == length2 && !taken(-dx, -dy)) return false;
  if (across2 == reach2 && !(across > 0 ? taken(dy, -dx) : taken(-dy, dx))) return false;
  return true;
}

}  // namespace

void paint_pixels(const Applied& applied, const _XGC& gc, std::vector<POINT> pixels) {
  const auto by_row = [](const POINT& a, const POINT& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  };
  std::sort(pixels.begin(), pixels.end(), by_row);
  const Box limit = buffer_box(*applied.target);
  std::vector<RECT> runs;
  for (const POINT& p : pixels) {
    if (p.x < limit.x0 || p.x >= limit.x1 || p.y < limit.y0 || p.y >= limit.y1) continue;
    if (!runs.empty() && runs.back().top == p.y && runs.back().right >= p.x) {
      runs.back().right = std::max(runs.back().right, p.x + 1);
      continue;
    }
    runs.push_back({p.x, p.y, p.x + 1, p.y + 1});
  }
  paint(applied, gc, runs);
}

bool xlike_ellipse(int x, int y, unsigned width, unsigned height) {
  return width > 0 && height > 0 && width <= kGdiReach && height <= kGdiReach &&
         std::llabs(x) <= kGdiReach && std::llabs(y) <= kGdiReach;
}

Box wide_line_spans(const Applied& applied, const _XGC& gc, long long x1, long long y1,
                    long long x2, long long y2) {
  const Box limit = buffer_box(*applied.target);
  const int line_width = gc.line_width;
  const bool round = gc.cap_style == CapRound;
  const double half = line_width / 2.0;
  const double dx = static_cast<double>(x2 - x1), dy = static_cast<double>(y2 - y1);
  const double length = std::hypot(dx, dy);
  // A line of no length is nothing with butt caps, its round cap with round ones.
  if (length == 0 && !round) return {};
  // The line's rectangle: half the width either side of the path.
  const double nx = length == 0 ? 0 : -dy / length * half, ny = length == 0 ? 0 : dx / length * half;
  const double corners[4][2] = {
      {x1 + nx, y1 + ny}, {x2 + nx, y2 + ny}, {x2 - nx, y2 - ny}, {x1 - nx, y1 - ny}};
  double left = corners[0][0], right = left, top = corners[0][1], bottom = top;
  for (const auto& c : corners) {
    left = std::min(left, c[0]);
    right = std::max(right, c[0]);
    top = std::min(top, c[1]);
    bottom = std::max(bottom, c[1]);
  }
  if (round) {
    left = std::min(left, std::min(x1, x2) - half);
    right = std::max(right, std::max(x1, x2) + half);
    top = std::min(top, std::min(y1, y2) - half);
    bottom = std::max(bottom, std::max(y1, y2) + half);
  }
  const Box box = {static_cast<long long>(std::floor(left)), static_cast<long long>(std::floor(top)),
                   static_cast<long long>(std::ceil(right)) + 1,
                   static_cast<long long>(std::ceil(bottom)) + 1};
  std::vector<RECT> runs;
  const Box b = intersect(box, limit);
  for (long long y = b.y0; y < b.y1; ++y) {
    // The shape is convex (a rectangle, with a disc at each end for round
    // caps): its row is one span, from the leftmost start of a piece to
    // the rightmost end, each a half-open span of pixel centres.
    double first = 0, last = 0;
    bool any = false;
    const auto add = [&](double from, double to) {
      first = any ? std::min(first, from) : from;
      last = any ? std::max(last, to) : to;
      any = true;
    };
    // Where the row crosses the rectangle's edges; a half-open span in y
    // per edge, so a shared corner counts once.
    double at[2];
    int n = 0;
    for (int i = 0; i < 4 && n < 2; ++i) {
      const double* p = corners[i];
      const double* q = corners[(i + 1) % 4];
      if (p[1] == q[1]) continue;
      const double lo = std::min(p[1], q[1]), hi = std::max(p[1], q[1]);
      if (y < lo || y >= hi) continue;
      at[n++] = p[0] + (y - p[1]) / (q[1] - p[1]) * (q[0] - p[0]);
    }
    if (n == 2) {
      // Floating point finds the span to within a pixel; the exact test
      // settles the centres on or next to its slanted edges.
      long long from = static_cast<long long>(std::ceil(std::min(at[0], at[1])));
      long long to = static_cast<long long>(std::ceil(std::max(at[0], at[1])));
      const auto in = [&](long long px) { return in_line_rectangle(x1, y1, x2, y2, line_width, px, y); };
      for (int i = 0; i < 2 && in(from - 1); ++i) --from;
      for (int i = 0; i < 2 && from < to && !in(from); ++i) ++from;
      for (int i = 0; i < 2 && in(to); ++i) ++to;
      for (int i = 0; i < 2 && to > from && !in(to - 1); ++i) --to;
      if (from < to) add(static_cast<double>(from), static_cast<double>(to));
    }
    // A cap's disc: its edge is taken on the left and, where it meets the
    // row in one point, at its top.
    for (int end = 0; round && end < 2; ++end) {
      const double cx = static_cast<double>(end ? x2 : x1), cy = static_cast<double>(end ? y2 : y1);
      const double rise = y - cy, span2 = half * half - rise * rise;
      if (span2 > 0) {
        const double span = std::sqrt(span2);
        if (std::ceil(cx - span) < std::ceil(cx + span))
          add(std::ceil(cx - span), std::ceil(cx + span));
      } else if (span2 == 0 && rise < 0) {
        add(cx, cx + 1);
      }
    }
    if (!any) continue;
    const long long from = std::max(b.x0, static_cast<long long>(first));
    const long long to = std::min(b.x1, static_cast<long long>(last));
    if (from < to)
      runs.push_back({static_cast<LONG>(from), static_cast<LONG>(y), static_cast<LONG>(to),
                      static_cast<LONG>(y + 1)});
  }
  paint(applied, gc, runs);
  return box;
}

void ellipse_arc_spans(const Applied& applied, const _XGC& gc, int line_width, int x, int y,
                       unsigned width, unsigned height, int angle1, int angle2) {
  const Box limit = buffer_box(*applied.target);
  const double rx = width / 2.0, ry = height / 2.0, cx = x + rx, cy = y + ry;
  const double half = line_width / 2.0;
  const bool whole = whole_turn(angle2);
  if (angle2 == 0) return;
  // The arc counter-clockwise from `start` through `extent`, in 1/64 degree.
  const double extent = std::abs(angle2);
  const int first = angle2 >= 0 ? angle1 : angle1 + angle2;
  const int start = ((first % (4 * kQuarterTurn)) + 4 * kQuarterTurn) % (4 * kQuarterTurn);
  const double kUnitsPerRadian = 1 / kRadiansPerUnit;
  // Where a foot falls on the arc; on one of its ends the arc's side of the
  // end's normal decides, by X's rule: the arc runs counter-clockwise from
  // its start and clockwise from its end.
  const auto on_arc = [&](double t) {
    // Feet on an axis come as exact multiples of a right angle; the
    // rounding of the conversion must not move them off an end there.
    const double kSame = 1e-6;
    double at = std::fmod(t * kUnitsPerRadian - start, 4.0 * kQuarterTurn);
    if (at < 0) at += 4 * kQuarterTurn;
    if (at > 4 * kQuarterTurn - kSame || at < kSame) at = 0;
    if (std::fabs(at - extent) < kSame) at = extent;
    if (at == 0 || at == extent) {
      // The tangent counter-clockwise is the point a quarter turn on.
      double tx = 0, ty = 0;
      on_ellipse((at == 0 ? start : start + std::abs(angle2)) + kQuarterTurn, rx, ry, tx, ty);
      return at == 0 ? edge_taken(tx, ty) : edge_taken(-tx, -ty);
    }
    return at < extent;
  };
  const auto on_vertical_axis = [](long long angle) { return angle % (2 * kQuarterTurn) == kQuarterTurn; };
  const bool cut_on_axis = !whole && (on_vertical_axis(start) ||
                                      on_vertical_axis(start + static_cast<long long>(extent)));
  const long long reach = static_cast<long long>(std::ceil(half)) + 1;
  const Box box = {static_cast<long long>(std::floor(cx - rx)) - reach,
                   static_cast<long long>(std::floor(cy - ry)) - reach,
                   static_cast<long long>(std::ceil(cx + rx)) + reach + 1,
                   static_cast<long long>(std::ceil(cy + ry)) + reach + 1};
  std::vector<RECT> runs;
  runs_of(box, limit,
          [&](long long px, long long py) {
            // An odd width puts the vertical axis between two columns. In
            // the row where an even pen's inner edge meets that axis, top
            // or bottom, an arc cut on the axis gives the pixel left of it
            // to the right half, as if it stood in its mirror image.
            const bool across = cut_on_axis && width % 2 == 1 && line_width % 2 == 0 &&
                                half < ry && px == x + static_cast<long long>(width / 2) &&
                                (py == y + line_width / 2 || py == y + height - line_width / 2);
            const double dx = across ? cx - px : px - cx, dy = cy - py;
            // Only centres near the curve need their feet: the ellipse's
            // gauge changes by at most 1 / min(rx, ry) per pixel moved, so
            // one whose gauge is far from 1 lies far from the curve.
            const double gauge = std::hypot(dx / rx, dy / ry);
            if (std::fabs(gauge - 1) * std::min(rx, ry) > half + 1) return false;
            const Foot f = nearest_foot(rx, ry, dx, dy);
            // On the band's edge the inside lies toward the foot.
            const bool in_band = rx == ry ? in_ring(rx, half, dx, dy)
                                          : in_ellipse_band(f, half, dx, dy);
            if (!in_band) return false;
            if (whole || on_arc(f.t)) return true;
            // Near the arc's ends, and inside small ellipses, the pen also
            // sweeps points whose nearest foot lies off the arc.
            bool swept = false;
            feet_between(rx, ry, dx, dy, 0, 8 * std::atan(1.0), 128, [&](const Foot& g) {
              swept = swept || (g.distance < half && on_arc(g.t));
            });
            return swept;
          },
          runs);
  paint(applied, gc, runs);
}

void ellipse_fill_spans(const Applied& applied, const _XGC& gc, int x, int y, unsigned width,
                        unsigned height, int angle1, int angle2) {
  if (angle2 == 0) return;
  const Box limit = buffer_box(*applied.target);
  const double rx = width / 2.0, ry = height / 2.0, cx = x + rx, cy = y + ry;
  const Slice slice(angle1, angle2, rx, ry);
  // A chord keeps the side of the line between the arc's ends that holds
  // the arc's middle: (nx, ny) points there.
  const bool chord = gc.arc_mode == ArcChord && !slice.whole;
  double mx = 0, my = 0;
  on_ellipse((angle2 >= 0 ? angle1 : angle1 + angle2) + std::abs(angle2) / 2, rx, ry, mx, my);
  double nx = slice.ey - slice.sy, ny = slice.sx - slice.ex;
  if (nx * (mx - slice.sx) + ny * (my - slice.sy) < 0) {
    nx = -nx;
    ny = -ny;
  }
  const Box box = box_of(x, y, width + 1ULL, height + 1ULL);
  std::vector<RECT> runs;
  runs_of(box, limit,
          [&](long long px, long long py) {
            const double dx = px - cx, dy = py - cy;
            // (dx/rx)^2 + (dy/ry)^2 against 1, without division, so that
            // centres on the outline compare exactly.
            const double at = dx * dx * ry * ry + dy * dy * rx * rx, edge = rx * rx * ry * ry;
            const bool in_ellipse = at == edge ? edge_taken(-dx * ry * ry, -dy * rx * rx) : at < edge;
            if (!in_ellipse) return false;
            if (!chord) return slice.contains(dx, dy);
            const double side = nx * (dx - slice.sx) + ny * (dy - slice.sy);
            return side == 0 ? edge_taken(nx, ny) : side > 0;
          },
          runs);
  paint(applied, gc, runs);
}

}  // namespace x11_win32
