/*
 * Turns the printed descriptor table back into rows and checks its layout, order, warnings and
 * trend texts. check_scan hands the output to parse_report, which splits it into lines and lets
 * parse_row take them apart column by column. Problems are gathered as text in the report instead
 * of stopping a test, and check_scan goes on to compare a well-formed report with the wanted
 * shape; an empty answer means it passed. warning_line and expected_trend work the other way and
 * build texts that the output should contain.
 */
#include "report.h"

#include <cctype>
#include <cstdlib>
#include <regex>

#include "harness.h"
#include "texts.h"

namespace cli {
namespace {

const char kUp[] = "\xE2\x96\xB2 +";    // U+25B2 and a space
const char kDown[] = "\xE2\x96\xBC -";  // U+25BC and a space

bool all_digits(const std::string& s) {
  // Also keeps is_count from looking at the first character of an empty string.
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!std::isdigit(c)) return false;
  return true;
}

// A positive decimal without leading zeros.
bool is_count(const std::string& s) { return all_digits(s) && s[0] != '0'; }

// Reads a right-aligned number of at least `width` columns starting at pos
// and checks that the padding is exactly what printf's %*ld gives.
bool take_right_aligned(const std::string& line, size_t& pos, int width, long& value) {
  size_t start = pos;
  while (pos < line.size() && line[pos] == ' ') ++pos;
  size_t digits = pos;
  if (pos < line.size() && line[pos] == '-') ++pos;
  while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos]))) ++pos;
  if (pos == digits) return false;
  std::string number = line.substr(digits, pos - digits);
  if (number == "-") return false;
  size_t len = number.size();
  // A number of 2 digits in 6 columns needs exactly 4 spaces; one wider than its column needs
  // none. Comparing before subtracting keeps the unsigned difference from wrapping.
  size_t pad = len < static_cast<size_t>(width) ? width - len : 0;
  if (digits - start != pad) return false;
  value = std::strtol(number.c_str(), nullptr, 10);
  return true;
}

// Walks the line from left to right: the pid padded to 6 columns, 20 bytes of name, the count in 6
// columns, the limit in 10, then two spaces and the trend. The row may be partly filled when the
// answer is false.
bool parse_row(const std::string& line, Row& row) {
  size_t pos = 0;
  while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos]))) ++pos;
  if (pos == 0) return false;
  row.pid = std::atoi(line.substr(0, pos).c_str());
  // Pid 42 must be followed by 4 spaces of padding, a pid of 7 digits by none; the separating
  // space comes on top of that.
  size_t field_end = pos < 6 ? 6 : pos;  // %-6d
  for (; pos < field_end; ++pos)
    if (pos >= line.size() || line[pos] != ' ') return false;
  if (pos >= line.size() || line[pos++] != ' ') return false;
  if (pos + 20 > line.size()) return false;
  row.comm_field = line.substr(pos, 20);
  for (unsigned char c : row.comm_field)
    if (c < 0x20 || c == 0x7F) return false;  // control bytes are shown as '?'
  pos += 20;
  if (pos >= line.size() || line[pos++] != ' ') return false;
  if (!take_right_aligned(line, pos, 6, row.fds)) return false;
  if (pos >= line.size() || line[pos++] != ' ') return false;
  if (!take_right_aligned(line, pos, 10, row.limit)) return false;
  // The two spaces are required even when no trend follows, so a row without one ends in blanks.
  if (line.compare(pos, 2, "  ") != 0) return false;
  row.trend = line.substr(pos + 2);
  row.line = line;
  return true;
}

}  // namespace

std::string warning_line(const std::string& comm, long percent) {
  return strf("       ^ WARNING: %s at %ld%% of FD limit\n", comm.c_str(), percent);
}

bool is_trend_text(const std::string& t) {
  if (t == "new" || t == "=") return true;
  const std::string up = kUp, down = kDown, since = " since last check";
  // The size test leaves room for at least one digit and keeps the prefix and the suffix from
  // overlapping.
  if (t.compare(0, up.size(), up) == 0 && t.size() > up.size() + since.size() &&
      t.compare(t.size() - since.size(), since.size(), since) == 0)
    return is_count(t.substr(up.size(), t.size() - up.size() - since.size()));
  if (t.compare(0, down.size(), down) == 0) return is_count(t.substr(down.size()));
  return false;
}

// A negative prev means there is no earlier count. 9 after 4 gives +5 with the closing words, 4
// after 9 gives -5 without them, which are the forms is_trend_text accepts.
std::string expected_trend(long fds, long prev) {
  if (prev < 0) return "new";
  if (fds > prev) return strf("%s%ld since last check", kUp, fds - prev);
  if (fds == prev) return "=";
  return strf("%s%ld", kDown, prev - fds);
}

Report parse_report(const std::string& out) {
  Report r;
  if (out.empty() || out.back() != '\n') r.problems.push_back("output does not end in a newline");
  std::vector<std::string> lines = split_lines(out);
  const std::string header = kHeaderOnly.substr(0, kHeaderOnly.size() - 1);  // no "\n"
  if (lines.empty() || lines[0] != header) {
    r.problems.push_back("first line is not the table header");
    return r;
  }
  static const std::regex selftest_re(R"(selftest: ok \((\d+) processes scanned, top (\d+) FDs\))");
  static const std::regex warning_re(R"(       \^ WARNING: (.*) at (\d+)% of FD limit)");
  std::smatch m;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Accepted only as the last line; anywhere else it goes on to parse_row and is reported as a
    // problem.
    if (std::regex_match(line, m, selftest_re) && i + 1 == lines.size()) {
      r.selftest = SelftestLine{std::stol(m[1]), std::stol(m[2])};
      continue;
    }
    Row row;
    if (!parse_row(line, row)) {
      r.problems.push_back("line " + std::to_string(i + 1) + " is neither a row nor expected: '" +
                           line + "'");
      continue;
    }
    if (!r.rows.empty() && r.rows.back().fds < row.fds)
      r.problems.push_back("rows not in descending FD order at line " + std::to_string(i + 1));
    // A warning belongs right below every row at 80 % of its limit or more.
    bool wants_warning = row.limit > 0 && row.fds * 100 / row.limit >= 80;
    // The percentage above is a whole-number division: 799 of 1000 gives 79 and wants no warning.
    bool has_warning = i + 1 < lines.size() && std::regex_match(lines[i + 1], m, warning_re);
    if (wants_warning && !has_warning) {
      r.problems.push_back("no warning below row '" + line + "'");
    } else if (has_warning) {
      std::string expected_pct = std::to_string(row.fds * 100 / (row.limit > 0 ? row.limit : 1));
      // comm is at most 15 bytes, so padding the warning's name to 20
      // gives back the table column exactly.
      if (!wants_warning)
        r.problems.push_back("warning below row '" + line + "', which is under 80 %");
      else if (m[2] != expected_pct || strf("%-20.20s", m[1].str().c_str()) != row.comm_field)
        r.problems.push_back("warning '" + lines[i + 1] + "' does not match row '" + line + "'");
      // Steps over the warning, matching or not, so that the loop does not take it for a malformed
      // row.
      ++i;
    }
    r.rows.push_back(row);
  }
  return r;
}

std::string check_scan(const std::string& out, const ScanShape& shape) {
  Report r = parse_report(out);
  std::string why;
  for (const auto& p : r.problems) why += p + "\n";
  // Layout problems end the check here, because the rows may be incomplete and the comparisons
  // below would mislead.
  if (!r.problems.empty()) return why + "--- output was:\n" + out;

  if (shape.selftest != r.selftest.has_value())
    why += shape.selftest ? "selftest line missing\n" : "unexpected selftest line\n";
  if (r.selftest) {
    if (r.selftest->processes < static_cast<long>(r.rows.size()))
      why += "selftest counts fewer processes than the table shows\n";
    // Without rows there is no first row to compare with, so the line's own figure is used and
    // passes.
    long top = r.rows.empty() ? r.selftest->top : r.rows[0].fds;
    if (r.selftest->top != top) why += "selftest top count differs from the first row\n";
  }
  if (shape.rows == kAllRows) {
    if (r.selftest && static_cast<long>(r.rows.size()) != r.selftest->processes)
      why += "table does not show every scanned process\n";
    if (r.rows.size() < static_cast<size_t>(kIdleProcesses))
      why += "table shows fewer rows than there are processes\n";
  } else if (r.rows.size() != static_cast<size_t>(shape.rows)) {
    why += "expected " + std::to_string(shape.rows) + " rows, got " +
           std::to_string(r.rows.size()) + "\n";
  }
  for (const auto& row : r.rows) {
    bool ok = shape.trend == Trend::None  ? row.trend.empty()
              : shape.trend == Trend::New ? row.trend == "new"
                                          : is_trend_text(row.trend);
    if (!ok) why += "unexpected trend text in '" + row.line + "'\n";
  }
  if (!why.empty()) why += "--- output was:\n" + out;
  return why;
}

}  // namespace cli
