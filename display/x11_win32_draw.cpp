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

struct ArcEnds {
  POINT start, end;
};

// Absolute positions; in CoordModePrevious every point after the first is
// an offset from the one before.
std::vector<POINT> absolute(const XPoint* points, int npoints, int mode) {
  std::vector<POINT> out;
  out.reserve(static_cast<size_t>(npoints));
  for (int i = 0; i < npoints; ++i) {
    POINT p = {points[i].x, points[i].y};
    if (mode == CoordModePrevious && i > 0) {
      p.x += out.back().x;
      p.y += out.back().y;
    }
    out.push_back(p);
  }
  return out;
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

// An arc, pie or chord through `call`: a full turn or more is the whole
// ellipse, and no extent draws nothing, since GDI would take its equal ends
// for the whole ellipse. GDI's arc calls run counter-clockwise from their
// first point to their second; a negative extent runs clockwise from
// angle1, so the ends swap.
template <typename Call>
void arc_call(Call call, HDC hdc, int x, int y, unsigned width, unsigned height, int angle1,
              int angle2) {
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
void outline_rectangle(HDC hdc, int x, int y, unsigned width, unsigned height) {
  Rectangle(hdc, x, y, static_cast<int>(x + width + 1), static_cast<int>(y + height + 1));
}

void fill_rectangle(HDC hdc, HBRUSH brush, int x, int y, unsigned width, unsigned height) {
  const RECT r = {x, y, static_cast<LONG>(x + width), static_cast<LONG>(y + height)};
  FillRect(hdc, &r, brush);
}

}  // namespace

}  // namespace x11_win32

using namespace x11_win32;

extern "C" {

int XDrawPoint(Display*, Drawable d, GC gc, int x, int y) {
  return with_gc(d, gc, false, [&](HDC hdc, const _XGC& g, const Applied&) {
    SetPixelV(hdc, x, y, colorref(g.foreground));
  });
}

// The lists below draw their elements in order under one application of
// the GC, and report success whether or not the drawable is there.
int XDrawPoints(Display*, Drawable d, GC gc, XPoint* points, int npoints, int mode) {
  if (!points || npoints <= 0) return 1;
  const std::vector<POINT> pts = absolute(points, npoints, mode);
  with_gc(d, gc, false, [&](HDC hdc, const _XGC& g, const Applied&) {
    for (const POINT& p : pts) SetPixelV(hdc, p.x, p.y, colorref(g.foreground));
  });
  return 1;
}

int XDrawLine(Display*, Drawable d, GC gc, int x1, int y1, int x2, int y2) {
  return with_gc(d, gc, false, [&](HDC hdc, const _XGC& g, const Applied&) {
    MoveToEx(hdc, x1, y1, nullptr);
    LineTo(hdc, x2, y2);
    SetPixelV(hdc, x2, y2, colorref(g.foreground));  // GDI leaves the end point out
  });
}

int XDrawLines(Display*, Drawable d, GC gc, XPoint* points, int npoints, int mode) {
  if (!points || npoints < 2) return 0;
  const std::vector<POINT> pts = absolute(points, npoints, mode);
  return with_gc(d, gc, false, [&](HDC hdc, const _XGC& g, const Applied&) {
    Polyline(hdc, pts.data(), npoints);
    SetPixelV(hdc, pts.back().x, pts.back().y, colorref(g.foreground));
  });
}

int XDrawRectangle(Display*, Drawable d, GC gc, int x, int y, unsigned int width,
                   unsigned int height) {
  return with_gc(d, gc, true, [&](HDC hdc, const _XGC&, const Applied&) {
    outline_rectangle(hdc, x, y, width, height);
  });
}

int XDrawRectangles(Display*, Drawable d, GC gc, XRectangle* rectangles, int nrectangles) {
  if (!rectangles || nrectangles <= 0) return 1;
  with_gc(d, gc, true, [&](HDC hdc, const _XGC&, const Applied&) {
    for (int i = 0; i < nrectangles; ++i) {
      const XRectangle& r = rectangles[i];
      outline_rectangle(hdc, r.x, r.y, r.width, r.height);
    }
  });
  return 1;
}

int XFillRectangle(Display*, Drawable d, GC gc, int x, int y, unsigned int width,
                   unsigned int height) {
  return with_gc(d, gc, false, [&](HDC hdc, const _XGC&, const Applied& applied) {
    fill_rectangle(hdc, applied.brush, x, y, width, height);
  });
}

int XFillRectangles(Display*, Drawable d, GC gc, XRectangle* rectangles, int nrectangles) {
  if (!rectangles || nrectangles <= 0) return 1;
  with_gc(d, gc, false, [&](HDC hdc, const _XGC&, const Applied& applied) {
    for (int i = 0; i < nrectangles; ++i) {
      const XRectangle& r = rectangles[i];
      fill_rectangle(hdc, applied.brush, r.x, r.y, r.width, r.height);
    }
  });
  return 1;
}

int XDrawArc(Display*, Drawable d, GC gc, int x, int y, unsigned int width, unsigned int height,
             int angle1, int angle2) {
  return with_gc(d, gc, true, [&](HDC hdc, const _XGC&, const Applied&) {
    arc_call(Arc, hdc, x, y, width, height, angle1, angle2);
  });
}

int XFillArc(Display*, Drawable d, GC gc, int x, int y, unsigned int width, unsigned int height,
             int angle1, int angle2) {
  return with_gc(d, gc, false, [&](HDC hdc, const _XGC& g, const Applied&) {
    arc_call(g.arc_mode != ArcChord ? Pie : Chord, hdc, x, y, width, height, angle1, angle2);
  });
}

int XFillPolygon(Display*, Drawable d, GC gc, XPoint* points, int npoints, int, int mode) {
  if (!points || npoints < 3) return 0;
  const std::vector<POINT> pts = absolute(points, npoints, mode);
  return with_gc(d, gc, false,
                 [&](HDC hdc, const _XGC&, const Applied&) { Polygon(hdc, pts.data(), npoints); });
}

}  // extern "C"
