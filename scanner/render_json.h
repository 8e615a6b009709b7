// The report for scripts: JSON, as one document or one line per row. Pure
// functions of the scan they are given.
#pragma once

#include <string>

#include <vector>

#include "fd_kinds.h"
#include "group.h"
#include "proc_table.h"

// One object with the scan's totals and the first `shown` of `scan.rows`
// (already ranked) under "rows", then a newline. With `trend`, every row
// has its previous count.
std::string render_json(const Scan& scan, int shown, bool trend);

// One line per shown row: the row's object of render_json with the scan's
// time in it.
std::string render_ndjson(const Scan& scan, int shown, bool trend);

// "--group-by" as JSON: one document with the first `shown` of `groups`
// under "groups", each named under `key`; or, `one_line_each`, one line per
// group with the scan's time in it.
std::string render_groups_json(const Scan& scan, const std::vector<Group>& groups, int shown,
                               const char* key, bool one_line_each);

// "--fds PID" as JSON: one document with the process's descriptors under
// "fds", or, `one_line_each`, one line per descriptor with the time and pid.
std::string render_fds_json(const std::string& time, int pid, const std::vector<FdEntry>& entries,
                            const SocketTable* sockets, bool one_line_each);

// "--fds PID --summary" as JSON, the lines under "summary" or one per line.
std::string render_summary_json(const std::string& time, int pid, const std::vector<SummaryLine>& lines,
                                bool one_line_each);

struct DeletedFile;
struct DeletedTotal;
// "--deleted" as JSON: the files under "deleted" with the total, or one
// line per descriptor.
std::string render_deleted_json(const std::string& time, const std::vector<DeletedFile>& files,
                                const DeletedTotal& total, bool one_line_each);

// `document`, a JSON text as the library writes it, with DEL and U+0080 to
// U+009F escaped as well as what JSON itself needs (below 0x20): every JSON
// output of the program goes through it, so a document shown raw on a
// terminal is as harmless as the table.
std::string escape_json_controls(const std::string& document);
