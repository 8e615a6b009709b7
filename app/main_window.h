// The main window's widgets at their fixed places, what an action's outcome
// does to them, and the full redraw that follows every handled event.
#pragma once

#include "actions.h"
#include "button.h"
#include "check_button.h"
#include "entry.h"
#include "label.h"
#include "leak_history.h"
#include "line_chart.h"
#include "pv_x11.h"
#include "styles.h"
#include "text_view.h"

#include <chrono>
#include <functional>
#include <vector>

// The window and its widgets: the ten of the fixed layout, in their
// creation order, then the leak panel's, which show where the window is
// wider than that layout. The window's event loop owns it; the widgets'
// actions refer to it, so it stays where it was made.
struct MainWindow {
  Display* display;
  Window window;
  GC gc;  // the screen's default, shared by every widget
  unsigned long background;  // the window's background pixel
  GtkLabel top_label;
  GtkLabel hint_label;
  GtkEntry top_entry;
  GtkButton scan_button;
  GtkButton selftest_button;
  GtkButton mock_button;
  GtkCheckButton trend_check;
  GtkLabel status_label;
  GtkTextView view;
  GtkLabel summary_label;
  GtkCheckButton watch_check;
  PvLineChart chart;
  GtkLabel kinds_label;

  LeakHistory history;  // the panel's, of this window's scans
  std::chrono::steady_clock::time_point started;  // the clock of the history
  std::chrono::steady_clock::time_point next_watch;  // the next scan while watching
  std::function<void()> rescan;  // the scan of the button, for F5 and the watch
};

// Every two seconds while the watch box is ticked.
constexpr std::chrono::seconds kWatchInterval(2);

// What a widget did with an event offered to it.
enum class PvTaken {
  no,       // not its event: offer it to the next widget
  quietly,  // taken, and nothing changed on screen
  redraw,   // taken: the window redraws
};

// A rectangle of the window, left, top, width and height.
struct PvArea {
  int x, y, width, height;
};

// One row of the window's widget table: how the widget draws, what it does
// with each kind of event, and its place in each event's order. A null
// handler or an order of 0 means the event is never offered to it; the
// window offers an event by ascending order until a widget takes it.
struct PvWidgetRow {
  void (*draw)(MainWindow& m, Drawable target);
  PvArea clear_first;  // cleared before it draws (width 0: nothing)
  PvTaken (*key)(MainWindow& m, KeySym keysym, const char* text);
  int key_order;
  PvTaken (*press)(MainWindow& m, int x, int y, int button);
  int press_order;
  PvTaken (*release)(MainWindow& m, int x, int y, int button);
  int release_order;
  PvTaken (*motion)(MainWindow& m, int x, int y);
  int motion_order;
};

// The window's widgets, in creation order, which is the order they draw in.
const std::vector<PvWidgetRow>& main_widget_rows();

// The background pixel of the window: the theme's, or white without one
// (or when the colour cannot be allocated).
unsigned long main_background(Display* display, int screen);

// The style "default" (from the theme, or built-in grey): the only one, and
// so the current one.
void add_main_styles(SStyle_Manager& styles);

// The widgets on `window`, drawing with `styles`, the check box unticked
// and no action wired yet.
MainWindow make_main_window(Display* display, Window window, GC gc, SStyle_Manager* styles,
                            unsigned long background);

// The three buttons and Return in the entry run their actions on the
// process table at `proc_root` and show the outcome; the event loop's
// redraw then puts it on screen.
void wire_main_actions(MainWindow& m, const char* proc_root);

// Puts an action's texts into the view, the status and the summary label.
void show(MainWindow& m, const Shown& shown);

// The leak panel's widgets for a window of `width` by `height`: right of
// the fixed layout, shown only where there is room for them.
void place_panel(MainWindow& m, int width, int height);

// Puts the history into the chart, its legend and the kinds label.
void show_panel(MainWindow& m);

// The whole window: into the saved frame and from there to the window, or
// straight onto the window in the immediate render mode.
void draw_all(MainWindow& m);
