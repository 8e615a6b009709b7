#include "actions.h"

#include <cstdlib>

#include "main_window.h"

static void set_label(GtkLabel* label, const std::string& text) {
  label->text = text;
  label->sel_start = label->sel_end = -1;
}

void set_summary(const std::string& text) {
  const std::string s = sanitize_display(text);
  const size_t last = s.find_last_not_of('\n');
  std::string summary;
  if (last != std::string::npos) {
    const size_t newline = s.rfind('\n', last);
    const size_t start = newline == std::string::npos ? 0 : newline + 1;
    summary = s.substr(start, last + 1 - start);
  }
  if (summary.size() > 110) summary.resize(110);
  set_label(g_summary_label, summary);
}

void show_result(const Result& r, const std::string& status) {
  print_result(r);
  std::string view = sanitize_display(r.out);
  for (const std::string& line : r.err) view += sanitize_display(line) + "\n";
  g_view->set_text(view);
  set_label(g_status_label, sanitize_display(status));
  if (r.err.empty())
    set_summary(r.out);
  else
    set_label(g_summary_label, sanitize_display(r.err.back()));
}

void show_mock(const char* status) { show_result(mock_result(), status); }

static std::string trimmed(const std::string& s) {
  const char* blanks = " \t\r\n";
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(blanks) + 1 - first);
}

void scan_action() {
  const std::string top = trimmed(g_top_entry->text);
  std::vector<std::string> args;
  if (g_trend_check->active) args.push_back("--trend");
  if (!top.empty()) {
    // Read as atoi would, but wide enough that a huge number cannot wrap
    // around into the range; negative numbers are out of range too.
    const long long n = std::strtoll(top.c_str(), nullptr, 10);
    if (n < 0 || n > 100) {
      Result bad;
      bad.err.push_back("quorvel: GUI top must be between 0 and 100 (empty = 10)");
      bad.code = 2;
      show_result(bad, "scan: bad top");
      return;
    }
    // The scanner gets the text as typed and converts it again.
    args.push_back("-n");
    args.push_back(top);
  }
  Result r = logic_run(args);
  show_result(r, fmt("scan: rc %d", r.code));
}

void selftest_action() {
  Result r = logic_run({"--selftest"});
  show_result(r, fmt("selftest: rc %d", r.code));
  draw_all();
}

void example_data_action() { show_mock("mock data"); }
