// What the window's buttons and the Return key in the Top N entry do: run
// the same scanner as the console, print its result the same way, and show
// it in the view, the status and the summary label.
#pragma once

#include <string>

#include "quorvel.h"

void scan_action();
void selftest_action();
void example_data_action();

void show_result(const Result& r, const std::string& status);
void show_mock(const char* status);
void set_summary(const std::string& text);

// The text with escape sequences removed, the two trend arrows as "^" and
// "v", and every byte the fixed font cannot show as "?". Everything a
// process can influence reaches the widgets only through here.
std::string sanitize_display(const std::string& text);
