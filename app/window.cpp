/*
 * Runs the graphical program on one X display: run_window sets up Xlib and the design, opens the
 * display and closes it again after gui_main, which owns the window, the styles and the event
 * loop. Input events go through `offer` to the handlers in the widget table, all working on the
 * one MainWindow. A handler's answer decides whether the loop redraws everything.
 */
#include "window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "design.h"
#include "file_handles.h"
#include "main_window.h"
#include "options.h"
#include "render_mode.h"
#include "retained.h"
#include "sampler.h"
#include "themes.h"
#include "window_hints.h"

static int gui_main(Display* display, const PvLogSetup& log, const char* proc_root);

int run_window(const PvApp& app, const char* proc_root) {
  // Xlib requires this before any other of its calls in the process.
  XInitThreads();
  xf::apply_render_options(g_opts.render_mode, g_opts.prerender);
  pv_apply_design(g_theme);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("quorvel: cannot open display\n", stderr);
    return 1;
  }
  pv_x11_soft_read_errors();
  pv_exit_on_lost_display(display);
  // The window logs the system's allocated file handles in the columns the
  // program names.
  const auto handles = [proc_root] { return allocated_file_handles(proc_root); };
  // The styles and the main window are locals of gui_main, so they are gone before the display
  // closes below.
  const int code = gui_main(display, {app.name, app.log_columns, handles}, proc_root);
  XCloseDisplay(display);
  return code;
}

static Window create_window(Display* display, int screen, unsigned long background,
                            WindowPlace& place) {
  // Width and height fall back separately, 0 meaning not given: a width of 1000 with height 0
  // gives 1000 x 560. The caller reads the result from `place` to lay out the panel.
  place = {20, 20, g_opts.width ? g_opts.width : 760, g_opts.height ? g_opts.height : 560};
  // The 2 pixels leave room for the 1-pixel border on both sides: on a 1920 x 1080 screen the
  // inside is 1918 x 1078 and the outside fills the screen.
  if (g_opts.fullscreen)
    place = {0, 0, PVXDisplayWidth(display, screen) - 2, PVXDisplayHeight(display, screen) - 2};
  const Window window = XCreateSimpleWindow(
      display, PVXRootWindow(display, screen), place.x, place.y,
      static_cast<unsigned>(place.width), static_cast<unsigned>(place.height), 1,
      PVXBlackPixel(display, screen), background);
  if (window) ask_window_manager(display, window, place, g_opts.fullscreen);
  return window;
}

// Offers an event to the rows that take it, by ascending `order`, until
// one takes it; whether the window redraws.
template <typename Handler, typename... Args>
static bool offer(MainWindow& m, Handler PvWidgetRow::*handler, int PvWidgetRow::*order,
                  Args... args) {
  // A row takes part only with both a handler and an order above 0. The stable sort keeps table
  // order among equals: orders 2, 0, 1, 2 are asked as third, first, fourth row.
  std::vector<const PvWidgetRow*> takers;
  for (const PvWidgetRow& row : main_widget_rows())
    if (row.*handler && row.*order > 0) takers.push_back(&row);
  std::stable_sort(takers.begin(), takers.end(),
                   [order](const PvWidgetRow* a, const PvWidgetRow* b) {
                     return a->*order < b->*order;
                   });
  for (const PvWidgetRow* row : takers) {
    const PvTaken t = (row->*handler)(m, args...);
    // An event that was taken without needing a redraw still ends the search, so later rows never
    // see it.
    if (t != PvTaken::no) return t == PvTaken::redraw;
  }
  return false;
}

// F5 scans whichever widget has the keyboard.
static bool key_press(MainWindow& m, XKeyEvent& ev) {
  char text[32];
  KeySym keysym = 0;
  // XLookupString does not terminate the text, so it may fill 31 of the 32 bytes and the last is
  // kept for the zero added below.
  int n = XLookupString(&ev, text, 31, &keysym, nullptr);
  text[n > 0 ? n : 0] = '\0';
  if (keysym == XK_F5) {
    m.rescan();
    return true;
  }
  return offer(m, &PvWidgetRow::key, &PvWidgetRow::key_order, keysym,
               static_cast<const char*>(text));
}

static bool button_event(MainWindow& m, const XButtonEvent& ev) {
  const int x = ev.x, y = ev.y, b = static_cast<int>(ev.button);
  if (ev.type == ButtonPress)
    return offer(m, &PvWidgetRow::press, &PvWidgetRow::press_order, x, y, b);
  return offer(m, &PvWidgetRow::release, &PvWidgetRow::release_order, x, y, b);
}

// Creates the window, its styles and widgets, shows the example data and
// runs the event loop; 0 after a close request, 2 when the log cannot be
// opened. The caller closes the display.
static int gui_main(Display* display, const PvLogSetup& log, const char* proc_root) {
  const int screen = PVXDefaultScreen(display);
  const unsigned long background = main_background(display, screen);
  WindowPlace place{};
  const Window window = create_window(display, screen, background, place);
  std::string err;
  if (!pv_start_common(display, window, log, err)) {
    std::fprintf(stderr, "error: %s\n", err.c_str());
    return 2;
  }
  XStoreName(display, window, "quorvel - tovalune");
  // Selected before the map, or the first Expose could be missed and the window stay undrawn.
  XSelectInput(display, window,
               KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   ExposureMask | StructureNotifyMask);
  // With this protocol a close request arrives as a ClientMessage; without it the window manager
  // may simply cut the connection, and the log would not be stopped in order.
  Atom wm_delete = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &wm_delete, 1);
  XMapWindow(display, window);
  GC gc = PVXDefaultGC(display, screen);

  SStyle_Manager styles(display, window, screen, gc);
  add_main_styles(styles);
  // `m` is given the address of `styles`, which is declared first and so outlives it.
  MainWindow m = make_main_window(display, window, gc, &styles, background);
  place_panel(m, place.width, place.height);
  wire_main_actions(m, proc_root);
  show(m, show_mock("mock data (launch)"));
  // The panel's history starts with the window, before any scan is shown.
  record_scan(m.history, take_leak_sample(proc_root), 0);
  show_panel(m);
  draw_all(m);

  for (;;) {
    // While the watch box is ticked the window scans on its own between
    // events.
    if (m.watch_check.active && m.watch_check.visible) {
      using std::chrono::milliseconds;
      const auto left = std::chrono::duration_cast<milliseconds>(m.next_watch -
                                                                 std::chrono::steady_clock::now());
      // The due time is checked before each event, so a steady stream of events cannot hold back
      // the scan. Less than a millisecond left is cut to 0 and scans at once.
      if (left.count() <= 0 || !pv_x11_wait_event(display, static_cast<int>(left.count()))) {
        // Counted from now and not from the missed due time, so a long delay leads to one scan
        // rather than a burst of overdue ones.
        m.next_watch = std::chrono::steady_clock::now() + kWatchInterval;
        m.rescan();
        draw_all(m);
        continue;
      }
    }
    XEvent ev;
    XNextEvent(display, &ev);
    bool redraw = false;
    switch (ev.type) {
      case KeyPress: redraw = key_press(m, ev.xkey); break;
      case ButtonPress:
      case ButtonRelease: redraw = button_event(m, ev.xbutton); break;
      case MotionNotify:
        redraw = offer(m, &PvWidgetRow::motion, &PvWidgetRow::motion_order, ev.xmotion.x,
                       ev.xmotion.y);
        break;
      case Expose: {
        const XExposeEvent& e = ev.xexpose;
        // Only an exposed area that retained_present reports it could not serve costs a full draw.
        redraw = !xf::retained_present(display, window, e.x, e.y, e.width, e.height);
        break;
      }
      // The new size shows with the Expose that follows.
      case ConfigureNotify: place_panel(m, ev.xconfigure.width, ev.xconfigure.height); break;
      case ClientMessage:
        // Other client messages can arrive too, so the atom is compared before the program ends.
        if (static_cast<Atom>(ev.xclient.data.l[0]) == wm_delete) {
          pv_stop_common();
          return 0;
        }
        break;
      default: break;
    }
    if (redraw) draw_all(m);
  }
}
