/*
 * Builds the main window's widgets, connects them to the scan actions and draws them. A scan fills
 * the text widgets through show, then adds a sample to the history, from which show_panel rebuilds
 * the chart. Events and drawing both go through one table of rows, whose handlers are templates
 * over a MainWindow member, so the table holds plain function pointers and gets the window as an
 * argument. The actions, by contrast, capture the window's address, so they must be wired once it
 * is in its final place.
 */
#include "main_window.h"

#include <algorithm>

#include "retained.h"
#include "themes.h"

unsigned long main_background(Display* display, int screen) {
  if (g_theme) {
    // X colour channels have 16 bits: multiplying by 257 spreads 0 to 255 over the full range, as
    // 255 * 257 = 65535.
    XColor c{};
    c.red = static_cast<unsigned short>(g_theme->bg.r * 257);
    c.green = static_cast<unsigned short>(g_theme->bg.g * 257);
    c.blue = static_cast<unsigned short>(g_theme->bg.b * 257);
    c.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(display, PVXDefaultColormap(display, screen), &c)) return c.pixel;
  }
  return PVXWhitePixel(display, screen);
}

void add_main_styles(SStyle_Manager& styles) {
  const char* font = "-misc-fixed-medium-r-normal--13-*";
  if (g_theme)
    styles.add_style_ex("default", pv_srgb(g_theme->surface), pv_srgb(g_theme->border),
                        pv_srgb(g_theme->fg), pv_srgb(g_theme->fg), 6, 1, font);
  else
    styles.add_style_ex("default", {225, 225, 225}, {120, 120, 120}, {60, 60, 60}, {20, 20, 20}, 6,
                        1, font);
}

MainWindow make_main_window(Display* display, Window window, GC gc, SStyle_Manager* styles,
                            unsigned long background) {
  // A button of the button row (y 82 to 116) and a label.
  auto button = [&](const char* text, int x, int width) {
    // The constructor takes right and bottom edges, not sizes: x 20 with width 160 ends at 180.
    return GtkButton(display, window, gc, styles, x, 82, x + width, 116, text);
  };
  auto label = [&](const char* text, int y, int width) {
    return GtkLabel(display, window, gc, styles, 20, y, 20 + width, y + 22, text);
  };
  // Aggregate initialization: the values must follow the order in which MainWindow declares its
  // fields.
  MainWindow m{
      display,
      window,
      gc,
      background,
      label("Top N:", 17, 115),
      label("Most open file descriptors; trend compares with the last check.", 55, 720),
      GtkEntry(display, window, gc, styles, 145, 12, 740, 44),
      button("Scan processes", 20, 160),
      button("Run selftest", 190, 140),
      button("Show example data", 340, 190),
      GtkCheckButton(display, window, gc, styles, 545, 82, 740, 116, "Trend (growth)"),
      label("", 124, 720),
      GtkTextView(display, window, gc, styles, 20, 152, 740, 512),
      label("", 520, 720),
      GtkCheckButton(display, window, gc, styles, 760, 12, 960, 44, "Watch every 2 s"),
      PvLineChart(display, window, gc, styles, 760, 52, 960, 514),
      GtkLabel(display, window, gc, styles, 760, 520, 960, 542, ""),
      {},
      std::chrono::steady_clock::now(),
      {},
      {},
  };
  m.top_entry.placeholder = "processes to show, 0 to 100 (empty = 10)";
  m.top_entry.set_text("");
  m.view.editable = false;
  m.view.cursor = 0;
  // The box starts ticked; the window wants it clear before anything listens.
  m.trend_check.set_active(false);
  m.watch_check.set_active(false);
  // At 760 by 560 the right edge is 740, left of the panel's start, so the panel begins hidden;
  // the chart's bottom comes out at 514, as given above.
  place_panel(m, 760, 560);
  return m;
}

// The panel starts where the fixed layout's margin ends, and needs this much
// room to show a legend line.
constexpr int kPanelLeft = 760;
// With the margin of 20 on the right, the panel appears from a window width of 760 + 200 + 20 =
// 980.
constexpr int kPanelNarrowest = 200;

void place_panel(MainWindow& m, int width, int height) {
  const int right = width - 20;
  const bool shown = right - kPanelLeft >= kPanelNarrowest;
  // Hidden widgets get their edges too; visibility alone decides whether the panel shows.
  for (PvWidget* w : std::initializer_list<PvWidget*>{&m.watch_check, &m.chart, &m.kinds_label}) {
    w->visible = shown;
    w->x2 = right;
  }
  // Overrides the edge set in the loop, so the box stops growing at 200 wide: in a window 1200
  // wide the chart reaches 1180 and the box 960.
  m.watch_check.x2 = std::min(right, kPanelLeft + 200);
  // In a very low window the bottom edge stays at the chart's top instead of rising above it:
  // height 60 would give 14, and 52 is used.
  m.chart.y2 = std::max(m.chart.y, height - 46);
  m.kinds_label.y = m.chart.y2 + 6;
  m.kinds_label.y2 = m.kinds_label.y + 22;
}

// The chart's colours: the theme's own accents, so each theme looks like
// itself.
static std::vector<Srgb> series_colors() {
  if (!g_theme)
    return {{31, 119, 180}, {44, 160, 44}, {255, 127, 14}, {148, 103, 189}, {23, 190, 207}};
  const PvTheme& t = *g_theme;
  return {pv_srgb(t.accent), pv_srgb(t.palette[1]), pv_srgb(t.palette[6]), pv_srgb(t.palette[4]),
          pv_srgb(t.palette[5])};
}

void show_panel(MainWindow& m) {
  const std::vector<Srgb> colors = series_colors();
  const LeakHistory& h = m.history;
  m.chart.series.clear();
  // Reset before the early return below, so an empty sample leaves no limit from the previous
  // scan.
  m.chart.limit = 0;
  for (const Proc& p : h.last.top) {
    auto it = h.by_pid.find(p.pid);
    if (it == h.by_pid.end()) continue;
    const LeakTrack& t = it->second;
    PvChartSeries s;
    // Colours follow the place in the current ranking, not the pid, so a process can change colour
    // when the order changes. The modulo keeps the index inside the list.
    s.color = colors[m.chart.series.size() % colors.size()];
    // Points are stored by age in scans, 0 for the newest: after 10 scans, one taken in scan 7
    // gets 10 - 1 - 7 = 2. Scans in which the process was not among the top leave gaps in the
    // ages.
    for (size_t i = 0; i < t.scans.size(); ++i)
      s.points.push_back({h.scans - 1 - t.scans[i], t.counts[i]});
    s.legend = legend_line(p.pid, t);
    m.chart.series.push_back(std::move(s));
  }
  if (h.last.top.empty()) {
    m.kinds_label.text.clear();
    return;
  }
  const Proc& top = h.last.top[0];
  m.chart.limit = top.limit;  // 0 when it has none
  m.kinds_label.text = sanitize_display(fmt("%d %s: ", top.pid, top.comm) + h.last.top_kinds);
}

// The closures keep the address of `m` and the pointer `proc_root`, so both must stay valid for as
// long as the widgets can call them.
void wire_main_actions(MainWindow& m, const char* proc_root) {
  MainWindow* w = &m;
  auto scan = [w, proc_root] {
    show(*w, scan_action(w->top_entry.text, w->trend_check.active, proc_root));
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - w->started;
    // The panel reads the process table again, separately from the scan shown in the view, so the
    // two can differ slightly. Recording has to come before show_panel, which draws from the
    // history.
    record_scan(w->history, take_leak_sample(proc_root), since.count());
    show_panel(*w);
  };
  m.rescan = scan;
  m.scan_button.on_click = scan;
  m.top_entry.on_activate = scan;
  // Ticking the box sets the first deadline one interval ahead and does not scan at once;
  // unticking changes nothing here.
  m.watch_check.on_toggled = [w](bool on) {
    if (on) w->next_watch = std::chrono::steady_clock::now() + kWatchInterval;
  };
  m.selftest_button.on_click = [w, proc_root] { show(*w, selftest_action(proc_root)); };
  m.mock_button.on_click = [w] { show(*w, example_data_action()); };
}

static void set_label(GtkLabel& label, const std::string& text) {
  label.text = text;
  // A selection made in the old text would point at unrelated characters in the new one.
  label.sel_start = label.sel_end = -1;
}

void show(MainWindow& m, const Shown& shown) {
  m.view.set_text(shown.view);
  set_label(m.status_label, shown.status);
  set_label(m.summary_label, shown.summary);
}

namespace {

// The handlers of the table's rows, one per kind of widget, for the widget
// at `member`.
template <auto member>
void draw_widget(MainWindow& m, Drawable target) {
  (m.*member).draw(target);
}

// For handlers that report just a bool: true means taken with a redraw, and false passes the event
// on to the next widget.
PvTaken taken(bool redraw) { return redraw ? PvTaken::redraw : PvTaken::no; }

template <auto member>
PvTaken widget_key(MainWindow& m, KeySym keysym, const char* text) {
  return taken((m.*member).on_key(keysym, text));
}

template <auto member>
PvTaken widget_press(MainWindow& m, int x, int y, int button) {
  return taken((m.*member).on_button_press(x, y, button));
}

template <auto member>
PvTaken button_release(MainWindow& m, int x, int y, int button) {
  return taken((m.*member).on_button_release(x, y, button));
}

template <auto member>
PvTaken check_key(MainWindow& m, KeySym keysym, const char*) {
  return taken(pv_check_key(m.*member, keysym));
}

template <auto member>
PvTaken check_press(MainWindow& m, int x, int y, int button) {
  return taken(pv_check_press(m.*member, x, y, button));
}

// A dropped release still counts as taken, so it is not offered to the widgets further down the
// order, but it causes no redraw.
template <auto member>
PvTaken check_release(MainWindow& m, int x, int y, int button) {
  switch (pv_check_release(m.*member, x, y, button)) {
    case PvCheckRelease::redraw: return PvTaken::redraw;
    case PvCheckRelease::dropped: return PvTaken::quietly;
    case PvCheckRelease::not_pressed: break;
  }
  return PvTaken::no;
}

// The pointer's position is ignored, so a drag that began in the entry can end anywhere in the
// window.
template <auto member>
PvTaken entry_release(MainWindow& m, int, int, int button) {
  return taken(pv_entry_drag_release(m.*member, button));
}

template <auto member>
PvTaken entry_motion(MainWindow& m, int x, int) {
  return taken(pv_entry_drag_motion(m.*member, x));
}

// A row that only draws, after clearing `clear`.
PvWidgetRow drawn(void (*draw)(MainWindow&, Drawable), PvArea clear = {0, 0, 0, 0}) {
  return {draw, clear, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
}

// A button takes its release in the place it takes its press.
template <auto member>
PvWidgetRow push_button(int key_order, int press_order) {
  // press_order is passed twice, for the press and for the release.
  return {draw_widget<member>,    {0, 0, 0, 0}, widget_key<member>, key_order,
          widget_press<member>,   press_order,  button_release<member>, press_order,
          nullptr,                0};
}

}  // namespace

// Keys go to the entry first, then to the buttons, the box and the view;
// presses and releases to the buttons first and the entry last. Cards cast
// shadows into the two labels' rows, so those are cleared before drawing.
const std::vector<PvWidgetRow>& main_widget_rows() {
  // Built once, on the first call. The row order is the drawing order, while the numbers rank the
  // handlers separately for each kind of event: the view is sixth for presses and seventh for
  // keys, and has no release handler. A new widget needs a number of its own in each order it
  // joins.
  static const std::vector<PvWidgetRow> rows = {
      drawn(draw_widget<&MainWindow::top_label>),
      drawn(draw_widget<&MainWindow::hint_label>),
      {draw_widget<&MainWindow::top_entry>, {0, 0, 0, 0}, widget_key<&MainWindow::top_entry>, 1,
       widget_press<&MainWindow::top_entry>, 7, entry_release<&MainWindow::top_entry>, 6,
       entry_motion<&MainWindow::top_entry>, 1},
      push_button<&MainWindow::scan_button>(2, 1),
      push_button<&MainWindow::selftest_button>(3, 2),
      push_button<&MainWindow::mock_button>(4, 3),
      {draw_widget<&MainWindow::trend_check>, {0, 0, 0, 0}, check_key<&MainWindow::trend_check>,
       5, check_press<&MainWindow::trend_check>, 4, check_release<&MainWindow::trend_check>, 4,
       nullptr, 0},
      drawn(draw_widget<&MainWindow::status_label>, {20, 124, 720, 22}),
      {draw_widget<&MainWindow::view>, {0, 0, 0, 0}, widget_key<&MainWindow::view>, 7,
       widget_press<&MainWindow::view>, 6, nullptr, 0, nullptr, 0},
      drawn(draw_widget<&MainWindow::summary_label>, {20, 520, 720, 22}),
      {draw_widget<&MainWindow::watch_check>, {0, 0, 0, 0}, check_key<&MainWindow::watch_check>,
       6, check_press<&MainWindow::watch_check>, 5, check_release<&MainWindow::watch_check>, 5,
       nullptr, 0},
      drawn(draw_widget<&MainWindow::chart>),
      drawn(draw_widget<&MainWindow::kinds_label>),
  };
  return rows;
}

// The window's background over a rectangle of the frame; width 0 clears
// the whole frame. The window itself is cleared whole with XClearWindow: the
// Win32 layer takes a zero-sized XClearArea for an empty one.
static void clear(MainWindow& m, Drawable target, int x, int y, int width, int height) {
  // The target is the window itself when drawing is immediate; otherwise it is the saved frame,
  // which has no X background and is filled with the colour by hand.
  if (target == m.window) {
    if (width == 0)
      XClearWindow(m.display, m.window);
    else
      XClearArea(m.display, m.window, x, y, static_cast<unsigned>(width),
                 static_cast<unsigned>(height), False);
    return;
  }
  if (width == 0) {
    width = xf::g_retained.width;
    height = xf::g_retained.height;
  }
  // The GC is shared with the widgets, which may have left another foreground in it, so the colour
  // is set before each fill.
  XSetForeground(m.display, m.gc, m.background);
  XFillRectangle(m.display, target, m.gc, x, y, static_cast<unsigned>(width),
                 static_cast<unsigned>(height));
}

void draw_all(MainWindow& m) {
  const Drawable target = xf::retained_begin(m.display, m.window);
  clear(m, target, 0, 0, 0, 0);
  for (const PvWidgetRow& row : main_widget_rows()) {
    const PvArea& c = row.clear_first;
    // The test matters: a width of 0 passed on to clear would wipe the whole frame, with the
    // widgets already drawn in it.
    if (c.width > 0) clear(m, target, c.x, c.y, c.width, c.height);
    row.draw(m, target);
  }
  xf::retained_end(m.display, m.window, target);
  // Xlib buffers requests; flushing sends the finished drawing now instead of at some later call.
  XFlush(m.display);
}
