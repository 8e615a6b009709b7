// Drawing primitives: each draws into the back buffer of one drawable with
// a GC applied for the length of the call.
#include "x11_win32_impl.h"

#include <cmath>

namespace x11_win32 {

namespace {

// Angles are in 1/64 degree.
const int kFullTurn = 360 * 64;
const double kRadiansPerUnit = 3.14159265358979323846 / 180.0 / 64.0;
// Length in pixels given to an arc too small for GDI to tell its ends apart.
const double kTinyArc = 4.0;

long long reach(long long v) { return std::max(-kGdiReach, std::min(kGdiReach, v)); }

struct ArcEnds {
  POINT start, end;
};

// Absolute positions; in CoordModePrevious every point after the first is
// an offset from the one before. Sums that run beyond GDI's reach stop there.
std::vector<POINT> absolute(const XPoint* points, int npoints, int mode) {
  std::vector<POINT> out;
  out.reserve(static_cast<size_t>(npoints));
  long long x = 0, y = 0;
  for (int i = 0; i < npoints; ++i) {
    const bool relative = mode == CoordModePrevious && i > 0;
    x = reach((relative ? x : 0) + points[i].x);
    y = reach((relative ? y : 0) + points[i].y);
    out.push_back({static_cast<LONG>(x), static_cast<LONG>(y)});
  }
  return out;
}

// The box of a list of points.
Box box_of_points(const std::vector<POINT>& pts) {
  Box b = {pts[0].x, pts[0].y, pts[0].x + 1LL, pts[0].y + 1LL};
  for (const POINT& p : pts)
    b = {std::min<long long>(b.x0, p.x), std::min<long long>(b.y0, p.y),
         std::max<long long>(b.x1, p.x + 1LL), std::max<long long>(b.y1, p.y + 1LL)};
  return b;
}

// How far a line of the GC's width may reach beyond its path (miters and
// projecting caps included).
long long ink_margin(const _XGC& g) { return 2LL * std::max(g.line_width, 1) + 1; }

Box grown(const Box& b, long long by) { return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; }

// The segment clipped to `box` (Liang-Barsky); false when nothing of it is
// inside. Only segments that leave the box change, so ordinary lines are
// drawn exactly as given.
bool clip_segment(const Box& box, long long& x1, long long& y1, long long& x2, long long& y2) {
  const Box ends = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
  if (contains(box, ends)) return true;
  const double dx = static_cast<double>(x2 - x1), dy = static_cast<double>(y2 - y1);
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {static_cast<double>(x1 - box.x0), static_cast<double>(box.x1 - 1 - x1),
                       static_cast<double>(y1 - box.y0), static_cast<double>(box.y1 - 1 - y1)};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  const long long sx = x1, sy = y1;
  x1 = sx + std::llround(t0 * dx);
  y1 = sy + std::llround(t0 * dy);
  x2 = sx + std::llround(t1 * dx);
  y2 = sy + std::llround(t1 * dy);
  return true;
}

// Start and end of an arc on the ellipse inside x, y, width, height; angles
// in 1/64 degree, counter-clockwise from 3 o'clock.
ArcEnds arc_points(int x, int y, unsigned width, unsigned height, int angle1, int angle2) {
  const double rx = width * 0.5, ry = height * 0.5, cx = x + rx, cy = y + ry;
  const double a1 = angle1 * kRadiansPerUnit, a2 = (angle1 + angle2) * kRadiansPerUnit;
  ArcEnds ends = {{std::lround(cx + std::cos(a1) * rx), std::lround(cy - std::sin(a1) * ry)},
                  {std::lround(cx + std::cos(a2) * rx), std::lround(cy - std::sin(a2) * ry)}};
  // GDI draws the whole ellipse when both ends fall on one point of its
  // outline, and the ends of a small arc do, whether they round to the same
  // pixel or to neighbours. Such an arc ends kTinyArc pixels from its start
  // instead, along (tx, ty), the way growing angles go on screen.
  const long gap =
      std::max(std::labs(ends.end.x - ends.start.x), std::labs(ends.end.y - ends.start.y));
  const double tx = -std::sin(a1) * rx, ty = -std::cos(a1) * ry, len = std::hypot(tx, ty);
  if (angle2 != 0 && std::abs(angle2) < kFullTurn / 2 && gap <= 1 && len > 0) {
    const double step = (angle2 > 0 ? kTinyArc : -kTinyArc) / len;
    ends.end = {ends.start.x + std::lround(step * tx), ends.start.y + std::lround(step * ty)};
  }
  return ends;
}

bool full_turn(int angle2) { return angle2 >= kFullTurn || angle2 <= -kFullTurn; }

// Arc angles reach the X server as 16-bit numbers: -1000 degrees arrives
// as 24.
int wire_angle(int angle) { return static_cast<int16_t>(angle); }

// An arc, pie or chord through `call`: a full turn or more is the whole
// ellipse, and no extent draws nothing, since GDI would take its equal ends
// for the whole ellipse. GDI's arc calls run counter-clockwise from their
// first point to their second; a negative extent runs clockwise from
// angle1, so the ends swap.
template <typename Call>
void arc_call(Call call, HDC hdc, int x, int y, unsigned width, unsigned height, int angle1,
              int angle2) {
  // Beyond GDI's reach no box overlaps a buffer in a way X could express.
  if (width > kGdiReach || height > kGdiReach || std::llabs(x) > kGdiReach ||
      std::llabs(y) > kGdiReach)
    return;
  const int right = static_cast<int>(x + width + 1), bottom = static_cast<int>(y + height + 1);
  if (full_turn(angle2)) {
    Ellipse(hdc, x, y, right, bottom);
    return;
  }
  if (angle2 == 0) return;
  const ArcEnds e = arc_points(x, y, width, height, angle1, angle2);
  const POINT first = angle2 >= 0 ? e.start : e.end, second = angle2 >= 0 ? e.end : e.start;
  call(hdc, x, y, right, bottom, first.x, first.y, second.x, second.y);
}

// X's outline covers width + 1 by height + 1 pixels; GDI's covers the box.
// Sides far outside the buffer move in to just outside it, where they stay
// invisible and the other sides keep the pixels they cover.
Box outline_rectangle(HDC hdc, const Box& buffer, const _XGC& g, int x, int y, unsigned width,
                      unsigned height) {
  const Box box = box_of(x, y, width + 1ULL, height + 1ULL);
  const Box kept = intersect(box, grown(buffer, ink_margin(g)));
  if (!kept.empty())
    Rectangle(hdc, static_cast<int>(kept.x0), static_cast<int>(kept.y0), static_cast<int>(kept.x1),
              static_cast<int>(kept.y1));
  return grown(kept, ink_margin(g));
}

Box fill_rectangle(HDC hdc, const Box& buffer, HBRUSH brush, int x, int y, unsigned width,
                   unsigned height) {
  const Box inside = intersect(box_of(x, y, width, height), buffer);
  if (inside.empty()) return inside;
  const RECT r = {static_cast<LONG>(inside.x0), static_cast<LONG>(inside.y0),
                  static_cast<LONG>(inside.x1), static_cast<LONG>(inside.y1)};
  FillRect(hdc, &r, brush);
  return inside;
}

Box arc_box(const _XGC& g, int x, int y, unsigned width, unsigned height) {
  return grown(box_of(x, y, width + 1ULL, height + 1ULL), ink_margin(g));
}

}  // namespace

}  // namespace x11_win32

using namespace x11_win32;

extern "C" {

int XDrawPoint(Display*, Drawable d, GC gc, int x, int y) {
  return with_gc(d, gc, false, [&](HDC hdc, const _XGC& g, const Applied&, const Box&) {
    SetPixelV(hdc, x, y, colorref(g.foreground));
    return box_of(x, y, 1, 1);
  });
}

// The lists below draw their elements in order under one application of
// the GC, and report success whether or not the drawable is there.
int XDrawPoints(Display*, Drawable d, GC gc, XPoint* points, int npoints, int mode) {
  if (!points || npoints <= 0) return 1;
  const std::vector<POINT> pts = absolute(points, npoints, mode);
  with_gc(d, gc, false, [&](HDC hdc, const _XGC& g, const Applied&, const Box&) {
    for (const POINT& p : pts) SetPixelV(hdc, p.x, p.y, colorref(g.foreground));
    return box_of_points(pts);
  });
  return 1;
}

// X's wide solid lines with butt caps end at their end points, round caps
// add a disc there, and both cover pixels by their centres; GDI's geometric
// pens choose others.
bool xlike_line(const _XGC& g) {
  return g.line_width >= 1 && g.line_style == LineSolid &&
         (g.cap_style == CapButt || g.cap_style == CapRound);
}

// Wide dashes the same way, for lines along an axis, whose dashes end at
// whole pixels; GDI dashes slanted ones in its own pattern.
static bool xlike_dashes(const _XGC& g) {
  return g.line_width >= 1 && g.line_style == LineOnOffDash &&
         (g.cap_style == CapButt || g.cap_style == CapRound);
}

int XDrawLine(Display*, Drawable d, GC gc, int x1, int y1, int x2, int y2) {
  return with_gc(d, gc, false, [&](HDC hdc, const _XGC& g, const Applied& applied,
                                   const Box& buffer) {
    long long ax = x1, ay = y1, bx = x2, by = y2;
    const long long margin = ink_margin(g);
    // Dashes count from the first end point, so the line is not clipped first.
    if (g.line_width == 0 && g.line_style == LineOnOffDash) {
      paint_pixels(applied, g, dashed_line_pixels(ax, ay, bx, by, buffer));
      return intersect(buffer, {std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1,
                                std::max(ay, by) + 1});
    }
    if (xlike_dashes(g) && (ax == bx || ay == by))
      return wide_dashed_line_spans(applied, g, ax, ay, bx, by);
    if (!clip_segment(grown(buffer, margin), ax, ay, bx, by)) return Box{};
    if (xlike_line(g)) return wide_line_spans(applied, g, ax, ay, bx, by);
    MoveToEx(hdc, static_cast<int>(ax), static_cast<int>(ay), nullptr);
    LineTo(hdc, static_cast<int>(bx), static_cast<int>(by));
    // GDI leaves the end point out
    SetPixelV(hdc, static_cast<int>(bx), static_cast<int>(by), colorref(g.foreground));
    return grown({std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1},
                 margin);
  });
}

int XDrawLines(Display*, Drawable d, GC gc, XPoint* points, int npoints, int mode) {
  if (!points || npoints < 2) return 0;
  const std::vector<POINT> pts = absolute(points, npoints, mode);
  return with_gc(d, gc, false, [&](HDC hdc, const _XGC& g, const Applied&, const Box&) {
    Polyline(hdc, pts.data(), npoints);
    SetPixelV(hdc, pts.back().x, pts.back().y, colorref(g.foreground));
    return grown(box_of_points(pts), ink_margin(g));
  });
}

int XDrawRectangle(Display*, Drawable d, GC gc, int x, int y, unsigned int width,
                   unsigned int height) {
  return with_gc(d, gc, true, [&](HDC hdc, const _XGC& g, const Applied&, const Box& buffer) {
    return outline_rectangle(hdc, buffer, g, x, y, width, height);
  });
}

int XDrawRectangles(Display*, Drawable d, GC gc, XRectangle* rectangles, int nrectangles) {
  if (!rectangles || nrectangles <= 0) return 1;
  with_gc(d, gc, true, [&](HDC hdc, const _XGC& g, const Applied&, const Box& buffer) {
    Box touched;
    for (int i = 0; i < nrectangles; ++i) {
      const XRectangle& r = rectangles[i];
      touched = united(touched, outline_rectangle(hdc, buffer, g, r.x, r.y, r.width, r.height));
    }
    return touched;
  });
  return 1;
}

int XFillRectangle(Display*, Drawable d, GC gc, int x, int y, unsigned int width,
                   unsigned int height) {
  return with_gc(d, gc, false,
                 [&](HDC hdc, const _XGC&, const Applied& applied, const Box& buffer) {
                   return fill_rectangle(hdc, buffer, applied.brush, x, y, width, height);
                 });
}

int XFillRectangles(Display*, Drawable d, GC gc, XRectangle* rectangles, int nrectangles) {
  if (!rectangles || nrectangles <= 0) return 1;
  with_gc(d, gc, false, [&](HDC hdc, const _XGC&, const Applied& applied, const Box& buffer) {
    Box touched;
    for (int i = 0; i < nrectangles; ++i) {
      const XRectangle& r = rectangles[i];
      touched =
          united(touched, fill_rectangle(hdc, buffer, applied.brush, r.x, r.y, r.width, r.height));
    }
    return touched;
  });
  return 1;
}

// Solid arcs take X's pixels: thin ones along the server's stepped path,
// wide ones as the area the pen sweeps.
int XDrawArc(Display*, Drawable d, GC gc, int x, int y, unsigned int width, unsigned int height,
             int angle1, int angle2) {
  angle1 = wire_angle(angle1);
  angle2 = wire_angle(angle2);
  // An outline: GDI's full-turn Ellipse must take no brush.
  return with_gc(d, gc, true, [&](HDC hdc, const _XGC& g, const Applied& applied, const Box&) {
    const bool solid = g.line_style == LineSolid && xlike_ellipse(x, y, width, height);
    const int line_width = g.line_width == 0 && !thin_arc_drawn(width, height) ? 1 : g.line_width;
    if (solid && line_width == 0)
      paint_pixels(applied, g, thin_arc_pixels(x, y, width, height, angle1, angle2));
    else if (solid)
      ellipse_arc_spans(applied, g, line_width, x, y, width, height, angle1, angle2);
    else
      arc_call(Arc, hdc, x, y, width, height, angle1, angle2);
    return arc_box(g, x, y, width, height);
  });
}

int XFillArc(Display*, Drawable d, GC gc, int x, int y, unsigned int width, unsigned int height,
             int angle1, int angle2) {
  angle1 = wire_angle(angle1);
  angle2 = wire_angle(angle2);
  return with_gc(d, gc, false, [&](HDC hdc, const _XGC& g, const Applied& applied, const Box&) {
    // GDI's pie and chord cover their outlines too; X's take the pixels
    // whose centres lie inside.
    if (xlike_ellipse(x, y, width, height))
      ellipse_fill_spans(applied, g, x, y, width, height, angle1, angle2);
    else
      arc_call(g.arc_mode != ArcChord ? Pie : Chord, hdc, x, y, width, height, angle1, angle2);
    return arc_box(g, x, y, width, height);
  });
}

int XFillPolygon(Display*, Drawable d, GC gc, XPoint* points, int npoints, int, int mode) {
  if (!points || npoints < 3) return 0;
  const std::vector<POINT> pts = absolute(points, npoints, mode);
  return with_gc(d, gc, false, [&](HDC hdc, const _XGC&, const Applied&, const Box&) {
    Polygon(hdc, pts.data(), npoints);
    return box_of_points(pts);
  });
}

}  // extern "C"
