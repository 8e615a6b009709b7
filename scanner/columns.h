// The table's columns: one record per column ("-o"), so a new column is one
// row of kColumns with its header, its layout, its text, its JSON field and
// the read it costs, paid only by the rows a report shows.
#pragma once

#include <string>
#include <vector>

#include "owners.h"
#include "quorvel.h"

// What a shown row read for the columns beyond the scan's own fields; empty
// where it could not be read.
struct RowExtras {
  std::string user, cmdline, exe, unit;
  long long gdi = -1, user_objects = -1;  // -1: unknown
};

struct ColumnRow {
  const Proc& proc;
  bool trend;  // the trend is on: the row's `prev` holds the previous count
  const RowExtras& extras;
};

// A JSON field's value, without tying the table to a JSON library.
struct ColumnValue {
  enum Kind { kNull, kText, kInteger } kind = kNull;
  std::string text;
  long long integer = 0;
};

struct Column {
  const char* name;  // as "-o" takes it
  const char* header;
  int width;  // fixed; 0: as wide as its widest text (not padded when last)
  bool right;  // aligned right
  int gap;  // blanks before it
  bool cut;  // texts longer than `width` are cut
  std::string (*text)(const ColumnRow&);  // printable
  const char* json;  // the field it adds to a JSON row; null: every row has it
  ColumnValue (*value)(const ColumnRow&);  // with `json`
  void (*read)(const char* root, const Proc&, RowExtras&);  // null: the scan has it
  const PlatformPart* part;  // what the platform must show for it; null: anything
};

// The columns chosen for one report and what their rows read.
struct ChosenColumns {
  std::vector<const Column*> list;  // empty: the default columns
  std::vector<RowExtras> extras;  // one per shown row, when a column reads any
  int width = 0;  // the terminal's columns, which a command line is cut to; 0: no cut
};

// Row `i` of `rows` as the columns see it.
ColumnRow column_row(const ChosenColumns& chosen, const std::vector<Proc>& rows, int i, bool trend);

// The columns of today's table: pid, comm, fds, limit, trend.
const std::vector<const Column*>& default_columns();

// "-o LIST": names separated by commas, "+LIST" after the defaults. False
// with the error text (the unknown name and the valid ones).
bool parse_columns(const std::string& list, std::vector<const Column*>& columns, std::string& error);

// True when `columns` hold the column called `name`.
bool shows_column(const std::vector<const Column*>& columns, const std::string& name);

// The first chosen column the platform cannot show; null when none.
const Column* refused_column(const std::vector<const Column*>& columns);

// Reads what the chosen columns need for the first `shown` rows.
std::vector<RowExtras> read_extras(const char* root, const std::vector<Proc>& rows, int shown,
                                   const std::vector<const Column*>& columns);

// The columns of one table with the width each takes.
struct TableLayout {
  std::vector<const Column*> list;
  std::vector<int> widths;
};

// The layout of the first `shown` rows: a column of no fixed width is as
// wide as its widest text; a command line is cut to the terminal's width.
TableLayout layout_columns(const ChosenColumns& chosen, const std::vector<Proc>& rows, int shown, bool trend);

// The header line and one row's line, each with its newline.
std::string layout_header(const TableLayout& layout);
std::string layout_line(const TableLayout& layout, const ColumnRow& row);

// The systemd unit or container scope of a cgroup path: its deepest part
// that names a service or a scope; empty when none does.
std::string cgroup_unit(const std::string& path);

// The text of "cmdline": the arguments joined by blanks.
std::string cmdline_text(const std::string& raw);
