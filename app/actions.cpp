/*
 * Runs the scans behind the window's buttons and turns their Result into display texts. The scan,
 * the self-test and the example data all end in show_result, which passes the result to
 * print_result and then sanitizes copies for the window. A bad Top N entry takes the same path
 * with a Result built here, without starting a scan.
 */
#include "actions.h"

#include <cstdlib>

#include "console_run.h"

std::string summary_line(const std::string& text) {
  const std::string s = sanitize_display(text);
  // Trailing line feeds are skipped before looking for the line's start: in "a\nb\n\n" the last
  // other byte is at 2 and the feed before it at 1, so the summary is "b".
  const size_t last = s.find_last_not_of('\n');
  if (last == std::string::npos) return "";
  const size_t newline = s.rfind('\n', last);
  const size_t start = newline == std::string::npos ? 0 : newline + 1;
  std::string summary = s.substr(start, last + 1 - start);
  if (summary.size() > 110) summary.resize(110);
  return summary;
}

Shown show_result(const Result& r, const std::string& status) {
  print_result(r);
  Shown shown;
  shown.view = sanitize_display(r.out);
  for (const std::string& line : r.err) shown.view += sanitize_display(line) + "\n";
  shown.status = sanitize_display(status);
  // With errors present the last error line is the summary, whatever the output holds.
  shown.summary = r.err.empty() ? summary_line(r.out) : sanitize_display(r.err.back());
  return shown;
}

Shown show_mock(const char* status) { return show_result(mock_result(), status); }

static std::string trimmed(const std::string& s) {
  const char* blanks = " \t\r\n";
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(blanks) + 1 - first);
}

Shown scan_action(const std::string& entry, bool trend, const char* proc_root) {
  const std::string top = trimmed(entry);
  ScanOptions o;
  o.trend = trend;
  if (!top.empty()) {
    // Read as atoi would, but wide enough that a huge number cannot wrap
    // around into the range; negative numbers are out of range too.
    const long long n = std::strtoll(top.c_str(), nullptr, 10);
    // Reading stops at the first non-digit: "12abc" counts as 12, and "abc" as 0, which is in
    // range.
    if (n < 0 || n > 100) {
      Result bad;
      bad.err.push_back("quorvel: GUI top must be between 0 and 100 (empty = 10)");
      bad.code = 2;
      return show_result(bad, "scan: bad top");
    }
    // Converted as "-n" converts it on the command line.
    o.count = std::atoi(top.c_str());
  }
  Result r = run_scan(o, proc_root);
  return show_result(r, fmt("scan: rc %d", r.code));
}

Shown selftest_action(const char* proc_root) {
  ScanOptions o;
  o.selftest = true;
  Result r = run_scan(o, proc_root);
  return show_result(r, fmt("selftest: rc %d", r.code));
}

Shown example_data_action() { return show_mock("mock data"); }
