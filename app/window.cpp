#include "window.h"

#include <cstdio>

#include "actions.h"
#include "design.h"
#include "main_window.h"
#include "options.h"
#include "render_mode.h"
#include "retained.h"
#include "sampler.h"
#include "themes.h"

static int gui_main();

int run_window() {
  XInitThreads();
  xf::apply_render_options(g_opts.render_mode, g_opts.prerender);
  pv_apply_design(g_theme);
  g_display = XOpenDisplay(nullptr);
  if (!g_display) {
    std::fputs("quorvel: cannot open display\n", stderr);
    return 1;
  }
  pv_x11_soft_read_errors();
  return gui_main();
}

static unsigned long background_pixel(int screen) {
  if (g_theme) {
    XColor c{};
    c.red = static_cast<unsigned short>(g_theme->bg.r * 257);
    c.green = static_cast<unsigned short>(g_theme->bg.g * 257);
    c.blue = static_cast<unsigned short>(g_theme->bg.b * 257);
    c.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(g_display, PVXDefaultColormap(g_display, screen), &c)) return c.pixel;
  }
  return PVXWhitePixel(g_display, screen);
}

static void create_window(int screen) {
  int x = 20, y = 20;
  int width = g_opts.width ? g_opts.width : 760;
  int height = g_opts.height ? g_opts.height : 560;
  if (g_opts.fullscreen) {
    x = y = 0;
    width = PVXDisplayWidth(g_display, screen) - 2;
    height = PVXDisplayHeight(g_display, screen) - 2;
  }
  g_window = XCreateSimpleWindow(g_display, PVXRootWindow(g_display, screen), x, y,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 1,
                                 PVXBlackPixel(g_display, screen), background_pixel(screen));
}

// The first widget that takes an event ends the offer; a taken event
// redraws the whole window.
static bool key_press(XKeyEvent& ev) {
  char text[32];
  KeySym keysym = 0;
  int n = XLookupString(&ev, text, 31, &keysym, nullptr);
  text[n > 0 ? n : 0] = '\0';
  return g_top_entry->on_key(keysym, text) || g_scan_button->on_key(keysym, text) ||
         g_selftest_button->on_key(keysym, text) || g_mock_button->on_key(keysym, text) ||
         pv_check_key(*g_trend_check, keysym) || g_view->on_key(keysym, text);
}

static bool button_press(const XButtonEvent& ev) {
  const int x = ev.x, y = ev.y, b = static_cast<int>(ev.button);
  return g_scan_button->on_button_press(x, y, b) || g_selftest_button->on_button_press(x, y, b) ||
         g_mock_button->on_button_press(x, y, b) || pv_check_press(*g_trend_check, x, y, b) ||
         g_view->on_button_press(x, y, b) || g_top_entry->on_button_press(x, y, b);
}

static bool button_release(const XButtonEvent& ev) {
  const int x = ev.x, y = ev.y, b = static_cast<int>(ev.button);
  if (g_scan_button->on_button_release(x, y, b) || g_selftest_button->on_button_release(x, y, b) ||
      g_mock_button->on_button_release(x, y, b))
    return true;
  switch (pv_check_release(*g_trend_check, x, y, b)) {
    case PvCheckRelease::redraw: return true;
    case PvCheckRelease::dropped: return false;
    case PvCheckRelease::not_pressed: break;
  }
  return pv_entry_drag_release(*g_top_entry, b);
}

// Creates the window, its styles and widgets, shows the example data and
// runs the event loop; 0 after a close request.
static int gui_main() {
  const int screen = PVXDefaultScreen(g_display);
  create_window(screen);
  pv_start_common(g_display, g_window);
  XStoreName(g_display, g_window, "quorvel - tovalune");
  XSelectInput(g_display, g_window,
               KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   ExposureMask | StructureNotifyMask);
  Atom wm_delete = XInternAtom(g_display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(g_display, g_window, &wm_delete, 1);
  XMapWindow(g_display, g_window);
  g_gc = PVXDefaultGC(g_display, screen);

  SStyle_Manager styles(g_display, g_window, screen, g_gc);
  g_styles = &styles;
  add_main_styles(styles);
  create_main_widgets();
  show_mock("mock data (launch)");
  draw_all();

  for (;;) {
    XEvent ev;
    XNextEvent(g_display, &ev);
    bool redraw = false;
    switch (ev.type) {
      case KeyPress: redraw = key_press(ev.xkey); break;
      case ButtonPress: redraw = button_press(ev.xbutton); break;
      case ButtonRelease: redraw = button_release(ev.xbutton); break;
      case MotionNotify: redraw = pv_entry_drag_motion(*g_top_entry, ev.xmotion.x); break;
      case Expose: {
        const XExposeEvent& e = ev.xexpose;
        redraw = !xf::retained_present(g_display, g_window, e.x, e.y, e.width, e.height);
        break;
      }
      case ClientMessage:
        if (static_cast<Atom>(ev.xclient.data.l[0]) == wm_delete) {
          pv_release_display();
          XCloseDisplay(g_display);
          return 0;
        }
        break;
      default: break;
    }
    if (redraw) draw_all();
  }
}
