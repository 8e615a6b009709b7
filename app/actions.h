// What the window's buttons and the Return key in the Top N entry do: run
// the same scanner as the console, print its result the same way, and hand
// back the texts the window shows for it. Nothing here touches a widget.
#pragma once

#include <string>

#include "quorvel.h"

// The texts of one outcome, already safe for the fixed font: the view's,
// the status label's and the summary label's.
struct Shown {
  std::string view;
  std::string status;
  std::string summary;
};

// `entry` is the Top N entry's text as typed, `trend` the check box's state;
// both scan the process table at `proc_root`.
Shown scan_action(const std::string& entry, bool trend, const char* proc_root);
Shown selftest_action(const char* proc_root);
Shown example_data_action();

// Print `r` as the console does and give the texts to show for it.
Shown show_result(const Result& r, const std::string& status);
Shown show_mock(const char* status);

// The last line of `text` that holds more than line feeds, made safe and cut
// to 110 bytes; empty when there is none.
std::string summary_line(const std::string& text);

// The text with escape sequences removed, the two trend arrows as "^" and
// "v", and every byte the fixed font cannot show as "?". Everything a
// process can influence reaches the widgets only through here.
std::string sanitize_display(const std::string& text);
