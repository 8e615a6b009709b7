/*
 * Defines the table's columns and lays out, measures and prints them. parse_columns turns names
 * into pointers into kColumns, read_extras fetches what those columns need beyond the scan,
 * layout_columns fixes the widths, and layout_header and layout_line print with them. The extras
 * must be read before the layout, since widths are measured on the final texts. Rows and extras
 * are matched by index throughout.
 */
#include "columns.h"

#include <algorithm>

#include "fd_share.h"
#include "printable.h"
#include "proc_table.h"

namespace {

// A negative `prev` means there is no earlier count. With 120 before, 130 now gives "+10" and 115
// gives "-5", each behind its marker.
std::string trend_text(long fds, long prev) {
  if (prev < 0) return "new";
  if (fds > prev) return fmt("\xE2\x96\xB2 +%ld since last check", fds - prev);
  if (fds == prev) return "=";
  return fmt("\xE2\x96\xBC -%ld", prev - fds);
}

// An empty text stays kNull, the kind a ColumnValue starts with, so JSON shows an unread field as
// null. The text goes in raw; only the table's version passes through printable.
ColumnValue text_or_null(const std::string& text) {
  ColumnValue v;
  if (text.empty()) return v;
  v.kind = ColumnValue::kText;
  v.text = text;
  return v;
}

std::string shown_or_dash(const std::string& text) { return text.empty() ? "-" : printable(text); }

std::string pid_text(const ColumnRow& r) { return std::to_string(r.proc.pid); }
std::string comm_text(const ColumnRow& r) { return printable(r.proc.comm); }
std::string fds_text(const ColumnRow& r) { return std::to_string(r.proc.fds); }
std::string limit_text(const ColumnRow& r) { return std::to_string(r.proc.limit); }
std::string hard_text(const ColumnRow& r) { return std::to_string(r.proc.hard_limit); }
std::string percent_text(const ColumnRow& r) {
  const long percent = fd_percent(r.proc);
  return percent < 0 ? "-" : std::to_string(percent) + "%";
}
std::string trend_column(const ColumnRow& r) { return r.trend ? trend_text(r.proc.fds, r.proc.prev) : ""; }
std::string user_text(const ColumnRow& r) { return shown_or_dash(r.extras.user); }
std::string cmdline_column(const ColumnRow& r) { return shown_or_dash(r.extras.cmdline); }
std::string exe_text(const ColumnRow& r) { return shown_or_dash(r.extras.exe); }
std::string unit_text(const ColumnRow& r) { return shown_or_dash(r.extras.unit); }

ColumnValue user_value(const ColumnRow& r) { return text_or_null(r.extras.user); }
ColumnValue cmdline_value(const ColumnRow& r) { return text_or_null(r.extras.cmdline); }
ColumnValue exe_value(const ColumnRow& r) { return text_or_null(r.extras.exe); }
ColumnValue unit_value(const ColumnRow& r) { return text_or_null(r.extras.unit); }

// Only a negative count is unknown; zero is a real count and is shown as 0. count_or_null draws
// the same line for JSON.
std::string count_or_dash(long long n) { return n < 0 ? "-" : std::to_string(n); }
ColumnValue count_or_null(long long n) {
  ColumnValue v;
  if (n < 0) return v;
  v.kind = ColumnValue::kInteger;
  v.integer = n;
  return v;
}
std::string gdi_text(const ColumnRow& r) { return count_or_dash(r.extras.gdi); }
std::string user_objects_text(const ColumnRow& r) { return count_or_dash(r.extras.user_objects); }
ColumnValue gdi_value(const ColumnRow& r) { return count_or_null(r.extras.gdi); }
ColumnValue user_objects_value(const ColumnRow& r) { return count_or_null(r.extras.user_objects); }

// A negative uid leaves the name empty, which the table shows as "-" and JSON as null.
void read_user(const char*, const Proc& p, RowExtras& x) {
  if (p.uid >= 0) x.user = user_name(p.uid);
}
void read_cmdline(const char* root, const Proc& p, RowExtras& x) { x.cmdline = cmdline_text(read_proc_cmdline(root, p.pid)); }
void read_exe(const char* root, const Proc& p, RowExtras& x) { x.exe = read_proc_exe(root, p.pid); }
void read_unit(const char* root, const Proc& p, RowExtras& x) { x.unit = cgroup_unit(read_cgroup(root, p.pid)); }
// One call fills both counts, so either column alone is enough to have them read. With both
// chosen, the call is made once for each.
void read_gui(const char*, const Proc& p, RowExtras& x) { read_gui_objects(p.pid, x.gdi, x.user_objects); }

// These are named objects because kColumns stores their addresses.
constexpr PlatformPart kOwners = PlatformPart::kOwners, kCgroups = PlatformPart::kCgroups,
                       kLinks = PlatformPart::kDescriptorTargets, kGui = PlatformPart::kGuiObjects;

// The values follow the order of Column's fields. Chosen lists hold pointers to these entries, and
// shows_column compares those pointers, so the array has to stay in place and its names have to
// differ.
const Column kColumns[] = {
    {"pid", "PID", 6, false, 1, false, pid_text, nullptr, nullptr, nullptr, nullptr},
    {"comm", "COMMAND", 20, false, 1, true, comm_text, nullptr, nullptr, nullptr, nullptr},
    {"fds", "FDs", 6, true, 1, false, fds_text, nullptr, nullptr, nullptr, nullptr},
    {"limit", "LIMIT", 10, true, 1, false, limit_text, nullptr, nullptr, nullptr, nullptr},
    {"hard", "HARD", 10, true, 1, false, hard_text, nullptr, nullptr, nullptr, nullptr},
    {"percent", "PERCENT", 7, true, 1, false, percent_text, nullptr, nullptr, nullptr, nullptr},
    {"trend", "TREND", 0, false, 2, false, trend_column, nullptr, nullptr, nullptr, nullptr},
    {"user", "USER", 0, false, 1, false, user_text, "user", user_value, read_user, &kOwners},
    {"cmdline", "CMDLINE", 0, false, 1, false, cmdline_column, "cmdline", cmdline_value, read_cmdline, nullptr},
    {"exe", "EXE", 0, false, 1, false, exe_text, "exe", exe_value, read_exe, &kLinks},
    {"unit", "UNIT", 0, false, 1, false, unit_text, "unit", unit_value, read_unit, &kCgroups},
    // "user" names the owner already: Windows' USER objects are "userobj".
    {"gdi", "GDI", 6, true, 1, false, gdi_text, "gdi_objects", gdi_value, read_gui, &kGui},
    {"userobj", "USEROBJ", 7, true, 1, false, user_objects_text, "user_objects", user_objects_value, read_gui, &kGui},
};

const Column* named_column(const std::string& name) {
  for (const Column& c : kColumns)
    if (name == c.name) return &c;
  return nullptr;
}

// The column is known by its reader, so another column using read_cmdline would be cut to the
// terminal too.
bool is_cmdline(const Column* c) { return c->read == read_cmdline; }

// `text` cut to at most `bytes` bytes, never inside a UTF-8 sequence.
std::string cut_to(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  // Steps back while the first byte left out is a continuation byte. Seven bytes of "abcdef" plus
  // a two-byte letter would split the letter, so `end` goes from 7 to 6 and the letter is dropped
  // whole.
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string cell(const Column& c, int width, bool last, const std::string& text) {
  // The name is cut at its 20th byte, as the table always cut it; a
  // character cut there leaves its first bytes without the rest, so they
  // print as "?" too.
  const std::string t = c.cut ? printable(text.substr(0, static_cast<size_t>(width)))
                        : is_cmdline(&c) ? cut_to(text, static_cast<size_t>(width))
                                         : text;
  // A last column aligned left gets no padding, so lines do not end in blanks.
  if (last && !c.right) return t;
  // The sizes are unsigned, so the test keeps a text wider than its column from wrapping the
  // subtraction. Such a text is printed whole and pushes the rest of the line right. "42" in a
  // right-aligned column of 6 gets four blanks before it.
  const size_t pad = t.size() < static_cast<size_t>(width) ? static_cast<size_t>(width) - t.size() : 0;
  return c.right ? std::string(pad, ' ') + t : t + std::string(pad, ' ');
}

}  // namespace

ColumnRow column_row(const ChosenColumns& chosen, const std::vector<Proc>& rows, int i, bool trend) {
  static const RowExtras kNoExtras;
  const size_t at = static_cast<size_t>(i);
  return {rows[at], trend, at < chosen.extras.size() ? chosen.extras[at] : kNoExtras};
}

const std::vector<const Column*>& default_columns() {
  static const std::vector<const Column*> columns = {named_column("pid"), named_column("comm"), named_column("fds"),
                                                     named_column("limit"), named_column("trend")};
  return columns;
}

bool parse_columns(const std::string& list, std::vector<const Column*>& columns, std::string& error) {
  std::string names = list;
  columns.clear();
  // "+user" starts from the five default columns and appends to them; without the plus, the list
  // replaces them.
  if (!names.empty() && names[0] == '+') {
    columns = default_columns();
    names.erase(0, 1);
  }
  // An empty name matches no column, so an empty list, a lone "+" and a trailing comma are all
  // refused. A name given twice is kept twice. After a refusal `columns` still holds the names
  // accepted before it.
  for (size_t start = 0;;) {
    const size_t comma = names.find(',', start);
    const std::string name = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const Column* c = named_column(name);
    if (!c) {
      std::string valid;
      for (const Column& k : kColumns) valid += std::string(valid.empty() ? "" : ", ") + k.name;
      error = fmt("unknown column '%s' (want %s)", name.c_str(), valid.c_str());
      return false;
    }
    columns.push_back(c);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

bool shows_column(const std::vector<const Column*>& columns, const std::string& name) {
  return std::find(columns.begin(), columns.end(), named_column(name)) != columns.end();
}

const Column* refused_column(const std::vector<const Column*>& columns) {
  for (const Column* c : columns)
    if (c->part && !platform_shows(*c->part)) return c;
  return nullptr;
}

std::vector<RowExtras> read_extras(const char* root, const std::vector<Proc>& rows, int shown,
                                   const std::vector<const Column*>& columns) {
  // When no column needs a read, no process is touched, and column_row falls back to its empty
  // extras.
  if (std::none_of(columns.begin(), columns.end(), [](const Column* c) { return c->read != nullptr; })) return {};
  // Entry i belongs to rows[i], so `shown` must not exceed the number of rows.
  std::vector<RowExtras> extras(static_cast<size_t>(shown));
  for (int i = 0; i < shown; ++i)
    for (const Column* c : columns)
      if (c->read) c->read(root, rows[static_cast<size_t>(i)], extras[static_cast<size_t>(i)]);
  return extras;
}

TableLayout layout_columns(const ChosenColumns& chosen, const std::vector<Proc>& rows, int shown, bool trend) {
  TableLayout layout;
  layout.list = chosen.list.empty() ? default_columns() : chosen.list;
  int fixed = 0, cmdlines = 0;
  for (size_t k = 0; k < layout.list.size(); ++k) {
    const Column* c = layout.list[k];
    int width = c->width;
    // A measured column starts at its header's width and grows to the longest text among the shown
    // rows. Lengths are counted in bytes, as cell does when it pads.
    if (width == 0) {
      width = static_cast<int>(std::string(c->header).size());
      for (int i = 0; i < shown; ++i)
        width = std::max(width, static_cast<int>(c->text(column_row(chosen, rows, i, trend)).size()));
    }
    layout.widths.push_back(width);
    // The gaps count as taken space, those before command lines included, so that what is left can
    // go wholly to the command lines.
    if (k > 0) fixed += c->gap;
    if (is_cmdline(c))
      ++cmdlines;
    else
      fixed += width;
  }
  // On a terminal the command lines share what the other columns leave of
  // its width, so a row stays one line.
  if (chosen.width > 0 && cmdlines > 0) {
    // On 100 columns, "pid,comm,cmdline" takes 6 + 1 + 20 + 1 = 28 and leaves 72 for the command
    // line. The floor of 7 is the length of the header "CMDLINE", which therefore stays whole on a
    // narrow terminal, even if the line then runs over. Command lines shorter than their share
    // keep their measured width.
    const int each = std::max(7, (chosen.width - fixed) / cmdlines);
    for (size_t i = 0; i < layout.list.size(); ++i)
      if (is_cmdline(layout.list[i])) layout.widths[i] = std::min(layout.widths[i], each);
  }
  return layout;
}

std::string layout_header(const TableLayout& layout) {
  std::string line;
  for (size_t i = 0; i < layout.list.size(); ++i) {
    const Column& c = *layout.list[i];
    if (i > 0) line += std::string(static_cast<size_t>(c.gap), ' ');
    // The header passes through the same cell as the rows, with the same widths, which is what
    // keeps the two aligned.
    line += cell(c, layout.widths[i], i + 1 == layout.list.size(), c.header);
  }
  return line + "\n";
}

std::string layout_line(const TableLayout& layout, const ColumnRow& row) {
  std::string line;
  for (size_t i = 0; i < layout.list.size(); ++i) {
    const Column& c = *layout.list[i];
    if (i > 0) line += std::string(static_cast<size_t>(c.gap), ' ');
    line += cell(c, layout.widths[i], i + 1 == layout.list.size(), c.text(row));
  }
  return line + "\n";
}

std::string cgroup_unit(const std::string& path) {
  // Walks the path from its end, one part at a time: "/system.slice/web.service/worker" tries
  // "worker" first, then returns "web.service". A trailing slash only yields an empty part, which
  // is passed over.
  for (size_t end = path.size(); end > 0;) {
    const size_t slash = path.rfind('/', end - 1);
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    const std::string part = path.substr(begin, end - begin);
    for (const char* suffix : {".service", ".scope"})
      if (part.size() > std::string(suffix).size() &&
          part.compare(part.size() - std::string(suffix).size(), std::string::npos, suffix) == 0)
        return part;
    if (slash == std::string::npos) break;
    end = slash;
  }
  return "";
}

// Arguments arrive separated by NUL bytes. The trailing ones go first, so that "ls", NUL, "-l",
// NUL becomes "ls -l" without a blank at its end. An empty argument in the middle leaves two
// blanks.
std::string cmdline_text(const std::string& raw) {
  std::string text = raw;
  while (!text.empty() && text.back() == '\0') text.pop_back();
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}
