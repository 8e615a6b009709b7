// The main window: its connection, its ten widgets at fixed positions, and
// the full redraw that follows every handled event.
#pragma once

#include "button.h"
#include "check_button.h"
#include "entry.h"
#include "label.h"
#include "pv_x11.h"
#include "styles.h"
#include "text_view.h"

extern Display* g_display;
extern Window g_window;
extern GC g_gc;
extern SStyle_Manager* g_styles;
extern GtkLabel* g_top_label;
extern GtkLabel* g_hint_label;
extern GtkEntry* g_top_entry;
extern GtkButton* g_scan_button;
extern GtkButton* g_selftest_button;
extern GtkButton* g_mock_button;
extern GtkCheckButton* g_trend_check;
extern GtkLabel* g_status_label;
extern GtkTextView* g_view;
extern GtkLabel* g_summary_label;

// A button of the button row (y 82 to 116) and a label, on the main window.
GtkButton* make_button(const char* text, int x, int width);
GtkLabel* make_label(const char* text, int x, int y, int width, int height);

// The styles "default" (from the theme, or built-in grey) and "dark", with
// "default" current.
void add_main_styles(SStyle_Manager& styles);

// Creates the ten widgets in their order, the check box unticked, with the
// window's actions wired to them.
void create_main_widgets();

void draw_all();
