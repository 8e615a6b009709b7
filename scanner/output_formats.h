// The report's formats, one record each: the name "--format" takes, how it
// writes a report, the groups of "--group-by" and what "--trace" found, and
// what else it has a form for. The
// parser, the help line, the refusals and the renderers all read this one
// table, so a new format is one more record.
#pragma once

#include <string>
#include <vector>

#include "leak_options.h"

struct Scan;
struct Group;
struct TraceReport;

// How the report is written: the ranked table for people, or a text for
// scripts and monitoring.
enum class OutputFormat { kTable, kJson, kNdjson, kProm };

struct OutputFormatEntry {
  OutputFormat format;
  const char* name;  // the value of "--format"
  // Read by people: a run's closing lines (the selftest's) go into the
  // report; in a document for a program they go to standard error.
  bool for_people;
  // The first `shown` of the ranked `scan.rows`; `trend` adds each row's
  // previous count.
  std::string (*report)(const Scan& scan, int shown, bool trend);
  // The first `shown` of the groups of "--group-by" over `scan` (prom: the
  // first `shown` rows and every group beside them); null when the format
  // has no form for them.
  std::string (*groups)(const Scan& scan, const std::vector<Group>& groups, int shown, GroupKey key);
  // The call sites "--trace" found; null when the format has no form for them.
  std::string (*trace)(const TraceReport& report);
  // "--fds", "--deleted" and "-o" columns have a form in it (their own
  // modules write it).
  bool listings;
};

// The record of `format`.
const OutputFormatEntry& output_format(OutputFormat format);

// The record that "--format" `name` asks for; null when there is none.
const OutputFormatEntry* output_format_named(const std::string& name);

// "table, json, ndjson or prom", with " (default)" after the first when
// `mark_default`.
std::string output_format_names(bool mark_default);
