#include "main_window.h"

#include "actions.h"
#include "retained.h"
#include "themes.h"

Display* g_display = nullptr;
Window g_window = 0;
GC g_gc = nullptr;
SStyle_Manager* g_styles = nullptr;
GtkLabel* g_top_label = nullptr;
GtkLabel* g_hint_label = nullptr;
GtkEntry* g_top_entry = nullptr;
GtkButton* g_scan_button = nullptr;
GtkButton* g_selftest_button = nullptr;
GtkButton* g_mock_button = nullptr;
GtkCheckButton* g_trend_check = nullptr;
GtkLabel* g_status_label = nullptr;
GtkTextView* g_view = nullptr;
GtkLabel* g_summary_label = nullptr;

GtkButton* make_button(const char* text, int x, int width) {
  return new GtkButton(g_display, g_window, g_gc, g_styles, x, 82, x + width, 116, text);
}

GtkLabel* make_label(const char* text, int x, int y, int width, int height) {
  return new GtkLabel(g_display, g_window, g_gc, g_styles, x, y, x + width, y + height, text);
}

void add_main_styles(SStyle_Manager& styles) {
  const char* font = "-misc-fixed-medium-r-normal--13-*";
  if (g_theme)
    styles.add_style_ex("default", pv_srgb(g_theme->surface), pv_srgb(g_theme->border),
                        pv_srgb(g_theme->fg), pv_srgb(g_theme->fg), 6, 1, font);
  else
    styles.add_style_ex("default", {225, 225, 225}, {120, 120, 120}, {60, 60, 60}, {20, 20, 20}, 6,
                        1, font);
  styles.add_style_ex("dark", {45, 45, 48}, {20, 20, 22}, {200, 200, 200}, {240, 240, 240}, 6, 1,
                      font);
  for (size_t i = 0; i < styles.styles.size(); ++i) {
    if (styles.styles[i].name == "default") {
      styles.current = static_cast<int>(i);
      break;
    }
  }
}

void create_main_widgets() {
  g_top_label = make_label("Top N:", 20, 17, 115, 22);
  g_hint_label =
      make_label("Most open file descriptors; trend compares with the last check.", 20, 55, 720, 22);
  g_top_entry = new GtkEntry(g_display, g_window, g_gc, g_styles, 145, 12, 740, 44);
  g_top_entry->placeholder = "processes to show, 0 to 100 (empty = 10)";
  g_top_entry->set_text("");
  g_scan_button = make_button("Scan processes", 20, 160);
  g_selftest_button = make_button("Run selftest", 190, 140);
  g_mock_button = make_button("Show example data", 340, 190);
  g_trend_check =
      new GtkCheckButton(g_display, g_window, g_gc, g_styles, 545, 82, 740, 116, "Trend (growth)");
  g_status_label = make_label("", 20, 124, 720, 22);
  g_view = new GtkTextView(g_display, g_window, g_gc, g_styles, 20, 152, 740, 512);
  g_view->editable = false;
  g_view->cursor = 0;
  g_summary_label = make_label("", 20, 520, 720, 22);

  // The box starts ticked; the window wants it clear before anything listens.
  g_trend_check->set_active(false);

  g_scan_button->on_click = [] {
    scan_action();
    draw_all();
  };
  g_selftest_button->on_click = selftest_action;
  g_mock_button->on_click = [] {
    example_data_action();
    draw_all();
  };
  g_top_entry->on_activate = [] {
    scan_action();
    draw_all();
  };
}

void draw_all() {
  XClearWindow(g_display, g_window);
  g_top_label->draw();
  g_hint_label->draw();
  g_top_entry->draw();
  g_scan_button->draw();
  g_selftest_button->draw();
  g_mock_button->draw();
  g_trend_check->draw();
  XClearArea(g_display, g_window, 20, 124, 720, 22, False);
  g_status_label->draw();
  g_view->draw();
  XClearArea(g_display, g_window, 20, 520, 720, 22, False);
  g_summary_label->draw();
  XFlush(g_display);
  xf::retained_capture(g_display, g_window);
}
