/*
 * Paints several series as smooth lines on one shared scale, with a dashed limit and a legend
 * below. The largest value sets the scale and the number of series sets the height left for the
 * plot. Both are worked out again at each draw, so the owner only changes the data and redraws.
 */
#include "line_chart.h"

#include <algorithm>

#include "caches.h"
#include "smooth_line.h"
#include "themes.h"

namespace {

// Must stay above 13, the bottom of the colour square within its row (3 + 10).
constexpr int kLegendRow = 16;
constexpr int kInset = 6;
constexpr double kLineWidth = 2.0;
// Being above 1, this also keeps the division by span - 1 in draw() from dividing by zero.
constexpr int kFewestScans = 20;

}  // namespace

PvLineChart::PvLineChart(Display* display, Window window, GC gc, SStyle_Manager* styles, int x,
                         int y, int x2, int y2)
    : PvWidget(display, window, gc, styles, x, y, x2, y2, "PvLineChart", ""),
      bg_rgb(g_theme ? pv_srgb(g_theme->surface) : Srgb{255, 255, 255}),
      limit_rgb(g_theme ? pv_srgb(g_theme->danger) : Srgb{200, 40, 40}) {}

// Adds a quarter as headroom and rounds up to a step: 100 gives 125 and then 130; 170 gives 212,
// which is over 200, so the step grows to 100 and the result is 300. Without data it returns 10,
// so draw() can divide by it.
long PvLineChart::top_value() const {
  long most = 0;
  for (const PvChartSeries& s : series)
    for (const PvChartPoint& p : s.points) most = std::max(most, p.value);
  const long top = most + most / 4;
  long step = 10;
  while (top > step * 20) step *= 10;  // the top rounded to its second digit
  return std::max(10L, (top + step - 1) / step * step);
}

// Three series take 3 * 16 + 6 = 54 pixels, and the last legend row then ends exactly at y2.
int PvLineChart::plot_bottom() const {
  return y2 - kLegendRow * static_cast<int>(series.size()) - (series.empty() ? 0 : kInset);
}

void PvLineChart::draw(Drawable target) {
  if (!visible) return;
  const SStyle s = pv_widget_style(*this);
  const int bottom = plot_bottom();
  // The test also leaves at least 6 pixels between the plot's insets, so the scale cannot turn
  // upside down. The legend is skipped along with the plot.
  if (bottom - y < 3 * kInset) return;  // no room for a plot
  XSetLineAttributes(display, gc, 1, LineSolid, CapButt, JoinMiter);
  XSetForeground(display, gc, pv_widget_pixel(*this, bg_rgb));
  XFillRectangle(display, target, gc, x, y, static_cast<unsigned>(width()),
                 static_cast<unsigned>(bottom - y));
  XSetForeground(display, gc, s.border_pixel);
  XDrawRectangle(display, target, gc, x, y, static_cast<unsigned>(width()),
                 static_cast<unsigned>(bottom - y));

  const double left = x + kInset, right = x2 - kInset, top = y + kInset, low = bottom - kInset;
  const long most = top_value();
  // Zero lies on `low` and the top value on `top`: between 200 and 100 with a scale of 130, the
  // value 65 lands at 150.
  auto y_of = [&](long v) { return low - (low - top) * static_cast<double>(v) / most; };
  // The plot spans the scans it has, from a few up to its capacity, so the
  // first scans are lines already and the oldest leave at the left.
  int oldest = 0;
  for (const PvChartSeries& s_line : series)
    for (const PvChartPoint& p : s_line.points) oldest = std::max(oldest, p.age);
  // The inner max keeps the upper bound from falling below the lower, which std::clamp requires.
  // An oldest age of 4 gives 20 scans; an age of 59 with a capacity of 50 gives 50.
  const int span = std::clamp(oldest + 1, kFewestScans, std::max(capacity, kFewestScans));
  const double step = (right - left) / (span - 1);

  // A limit above the scale is left out rather than stretching the plot and flattening the lines.
  if (limit > 0 && limit <= most) {
    XSetForeground(display, gc, pv_widget_pixel(*this, limit_rgb));
    XSetLineAttributes(display, gc, 1, LineOnOffDash, CapButt, JoinMiter);
    const int ly = static_cast<int>(y_of(limit));
    XDrawLine(display, target, gc, static_cast<int>(left), ly, static_cast<int>(right), ly);
    // The dash style would otherwise stay in the gc.
    XSetLineAttributes(display, gc, 1, LineSolid, CapButt, JoinMiter);
  }
  // Later series are painted over earlier ones where they cross.
  for (const PvChartSeries& series_line : series) {
    std::vector<xf::PointF> points;
    // Age 0 sits at the right edge and age span - 1 exactly at the left; older points would fall
    // outside the plot and are dropped.
    for (const PvChartPoint& p : series_line.points)
      if (p.age < span) points.push_back({right - p.age * step, y_of(p.value)});
    xf::draw_smooth_polyline(display, target, gc, points, kLineWidth, series_line.color, bg_rgb);
  }

  if (s.font) {
    XSetFont(display, gc, s.font->fid);
    const std::string most_text = std::to_string(most);
    XSetForeground(display, gc, s.fg_pixel);
    XDrawString(display, target, gc, x + kInset + 2, y + kInset + s.font->ascent, most_text.data(),
                static_cast<int>(most_text.size()));
  }
  for (size_t i = 0; i < series.size(); ++i) {
    const int row = bottom + kInset + static_cast<int>(i) * kLegendRow;
    XSetForeground(display, gc, pv_widget_pixel(*this, series[i].color));
    // The square ends at x + 12, six pixels before the legend text. It is drawn even without a
    // font.
    XFillRectangle(display, target, gc, x + 2, row + 3, 10, 10);
    if (!s.font) continue;
    // A narrow panel cuts the rate off first.
    const std::string legend = xf::fit_text(s, series[i].legend, x2 - x - 18);
    XSetForeground(display, gc, s.fg_pixel);
    XDrawString(display, target, gc, x + 18, row + 3 + s.font->ascent, legend.data(),
                static_cast<int>(legend.size()));
  }
  XFlush(display);
}
