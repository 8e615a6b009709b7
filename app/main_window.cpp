#include "main_window.h"

#include "retained.h"
#include "themes.h"

unsigned long main_background(Display* display, int screen) {
  if (g_theme) {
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
    return GtkButton(display, window, gc, styles, x, 82, x + width, 116, text);
  };
  auto label = [&](const char* text, int y, int width) {
    return GtkLabel(display, window, gc, styles, 20, y, 20 + width, y + 22, text);
  };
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
  };
  m.top_entry.placeholder = "processes to show, 0 to 100 (empty = 10)";
  m.top_entry.set_text("");
  m.view.editable = false;
  m.view.cursor = 0;
  // The box starts ticked; the window wants it clear before anything listens.
  m.trend_check.set_active(false);
  return m;
}

void wire_main_actions(MainWindow& m, const char* proc_root) {
  MainWindow* w = &m;
  auto scan = [w, proc_root] {
    show(*w, scan_action(w->top_entry.text, w->trend_check.active, proc_root));
  };
  m.scan_button.on_click = scan;
  m.top_entry.on_activate = scan;
  m.selftest_button.on_click = [w, proc_root] { show(*w, selftest_action(proc_root)); };
  m.mock_button.on_click = [w] { show(*w, example_data_action()); };
}

static void set_label(GtkLabel& label, const std::string& text) {
  label.text = text;
  label.sel_start = label.sel_end = -1;
}

void show(MainWindow& m, const Shown& shown) {
  m.view.set_text(shown.view);
  set_label(m.status_label, shown.status);
  set_label(m.summary_label, shown.summary);
}

// Widgets keep the drawable they draw into; a frame goes to the saved
// pixmap or to the window.
static void draw_into(MainWindow& m, Drawable target) {
  for (PvWidget* w : std::initializer_list<PvWidget*>{
           &m.top_label, &m.hint_label, &m.top_entry, &m.scan_button, &m.selftest_button,
           &m.mock_button, &m.trend_check, &m.status_label, &m.view, &m.summary_label})
    w->window = target;
}

// The window's background over a rectangle of the frame; width 0 clears
// the whole frame. The window itself is cleared whole with XClearWindow: the
// Win32 layer takes a zero-sized XClearArea for an empty one.
static void clear(MainWindow& m, Drawable target, int x, int y, int width, int height) {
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
  XSetForeground(m.display, m.gc, m.background);
  XFillRectangle(m.display, target, m.gc, x, y, static_cast<unsigned>(width),
                 static_cast<unsigned>(height));
}

void draw_all(MainWindow& m) {
  const Drawable target = xf::retained_begin(m.display, m.window);
  draw_into(m, target);
  clear(m, target, 0, 0, 0, 0);
  m.top_label.draw();
  m.hint_label.draw();
  m.top_entry.draw();
  m.scan_button.draw();
  m.selftest_button.draw();
  m.mock_button.draw();
  m.trend_check.draw();
  // Cards cast shadows into the two labels' rows.
  clear(m, target, 20, 124, 720, 22);
  m.status_label.draw();
  m.view.draw();
  clear(m, target, 20, 520, 720, 22);
  m.summary_label.draw();
  xf::retained_end(m.display, m.window, target);
  XFlush(m.display);
}
