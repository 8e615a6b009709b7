// What "--trace" found, and its texts: the call sites whose descriptors are
// still open, largest first. Pure data and pure functions.
#pragma once

#include <string>
#include <vector>

#include "fd_kinds.h"

// One frame of a user stack, innermost first.
struct TraceFrame {
  std::string function;  // empty without a symbol
  unsigned long long offset = 0;  // from the function's start, or the module's without one
  std::string module;  // the file mapped there, by its base name
  std::string file;  // the source file's base name; empty without debug information
  int line = 0;
};

// The descriptors of one kind that one stack opened and left open.
struct TraceSite {
  int count = 0;
  std::string kind;
  std::vector<TraceFrame> frames;
};

struct TraceReport {
  int pid = 0;
  std::vector<TraceSite> sites;  // largest first, ties by their text
  KindCounts before;  // open when the trace began and still open, by kind
  long long opened = 0, closed = 0;  // during the trace
  unsigned long long lost = 0;  // events the kernel had no room for
  bool ended = false;  // the process ended during the trace
};

// "leak_here (leaky.c:12)", "leak_here+0x1c" without a line, "app+0x1234"
// without a symbol.
std::string frame_text(const TraceFrame& f);

// Sorts the sites and merges those that read the same.
void order_sites(std::vector<TraceSite>& sites);

// The table: one line per site, then what was open before, then the counts.
std::string render_trace_table(const TraceReport& r);
// The same as one JSON document, or one object per line (the sites, then
// the summary).
std::string render_trace_json(const TraceReport& r);
std::string render_trace_ndjson(const TraceReport& r);
