// A chart of a few counts over the last scans: one anti-aliased line per
// series on a plain plot, newest at the right, a dashed line for a limit
// while it lies in the plotted range, and a legend row per series below.
#pragma once

#include <string>
#include <vector>

#include "widget.h"

// One value of a series, `age` scans before the newest.
struct PvChartPoint {
  int age;
  long value;
};

struct PvChartSeries {
  Srgb color;
  std::vector<PvChartPoint> points;  // oldest first
  std::string legend;
};

struct PvLineChart : PvWidget {
  PvLineChart(Display* display, Window window, GC gc, SStyle_Manager* styles, int x, int y, int x2,
              int y2);

  void draw(Drawable target);  // into the window or a frame of it

  // The largest value the plot shows: a quarter above the largest point,
  // rounded up at its second digit, at least 10.
  long top_value() const;
  // The bottom of the plot, above the legend.
  int plot_bottom() const;

  std::vector<PvChartSeries> series;
  int capacity = 120;  // most scans across the plot's width (20 at the fewest)
  long limit = 0;      // dashed while 0 < limit <= top_value()
  Srgb bg_rgb;
  Srgb limit_rgb;
};
