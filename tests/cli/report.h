// Reading the scanner's ranked table back from its text, for output that
// depends on the live process table.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct Row {
  int pid = 0;
  std::string comm_field;  // the 20-byte, space-padded command column
  long fds = 0;
  long limit = 0;
  std::string trend;       // text after the two spaces that follow LIMIT
  std::string line;        // the whole line without its newline
};

struct SelftestLine {
  long processes = 0;
  long top = 0;
};

struct Report {
  std::vector<Row> rows;
  std::optional<SelftestLine> selftest;
  // Everything that does not fit the table's layout or its rules: wrong
  // header, malformed row, a warning line where none belongs or missing
  // where one does, rows out of order, trailing junk.
  std::vector<std::string> problems;
};

// The warning the scanner prints below a row near its limit, with "\n".
std::string warning_line(const std::string& comm, long percent);

Report parse_report(const std::string& out);

// Trend texts the table may carry.
bool is_trend_text(const std::string& t);
std::string expected_trend(long fds, long prev);  // prev < 0: no previous count

// How a table from the live process table must look.
enum class Trend { None, New, Any };
constexpr int kAllRows = -1;

struct ScanShape {
  int rows;             // exact number of rows, or kAllRows: every scanned process
  Trend trend = Trend::None;
  bool selftest = false;
};

// Empty when `out` fits; otherwise a description of what does not.
std::string check_scan(const std::string& out, const ScanShape& shape);

}  // namespace cli
