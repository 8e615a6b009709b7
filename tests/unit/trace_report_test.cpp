// The trace's report from plain data: frames, merged and ordered sites, and
// the texts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "trace_report.h"

namespace {

// The offset shows only where no source line is known, so most callers leave it at its default.
TraceFrame at(const char* function, const char* file, int line, unsigned long long offset = 0x10) {
  return {function, offset, "app", file, line};
}

TEST(TraceFrames, NameByLineSymbolOrModule) {
  EXPECT_EQ("leak_here (leaky.c:12)", frame_text(at("leak_here", "leaky.c", 12)));
  EXPECT_EQ("leak_here+0x1c", frame_text(at("leak_here", "", 0, 0x1c)));
  EXPECT_EQ("app+0x1234", frame_text(TraceFrame{"", 0x1234, "app", "", 0}));
  // The literal is split after \x1b because b is a hex digit too and would otherwise be read into
  // the escape.
  EXPECT_EQ("a?b (x.c:1)", frame_text(at("a\x1b" "b", "x.c", 1)));  // a symbol is no escape sequence
}

TEST(TraceReport, SitesMergedLargestFirstAndTheCountsLast) {
  TraceReport r;
  r.pid = 812;
  const std::vector<TraceFrame> leak = {at("leak_here", "leaky.c", 12), at("worker", "leaky.c", 30),
                                        at("main", "leaky.c", 41)};
  const std::vector<TraceFrame> sock = {at("connect_db", "db.c", 7)};
  // Two stacks that read the same (two wrappers of one call) are one site.
  r.sites = {{2, "socket", sock}, {30, "file", leak}, {7, "file", leak}, {2, "pipe", sock}};
  // Ordering works in place and merges as well: 30 and 7 for the same file stack become 37. The
  // two sites of 2 are a tie, settled by kind, so pipe comes before socket although it was added
  // last.
  order_sites(r.sites);
  r.before = {{"file", 3}, {"pipe", 1}};
  r.opened = 1200;
  r.closed = 1163;
  EXPECT_EQ("37 open   file      leak_here (leaky.c:12) <- worker (leaky.c:30) <- main (leaky.c:41)\n"
            "2 open   pipe      connect_db (db.c:7)\n"
            "2 open   socket    connect_db (db.c:7)\n"
            "before the trace: 3 file, 1 pipe\n"
            "1200 opened, 1163 closed during the trace\n",
            render_trace_table(r));

  // Set only now, so the exact comparison above also shows that neither line is printed without
  // its cause.
  r.lost = 5;
  r.ended = true;
  const std::string table = render_trace_table(r);
  // The leading line feed requires the loss to start a line of its own, with the ended line right
  // after it.
  EXPECT_NE(std::string::npos, table.find("\n5 events lost: the trace's buffer was full, so the counts are low\n"
                                          "process 812 ended during the trace\n"));

  const auto doc = nlohmann::json::parse(render_trace_json(r));
  EXPECT_EQ(3u, doc["sites"].size());
  EXPECT_EQ(37, doc["sites"][0]["count"]);
  EXPECT_EQ("leak_here", doc["sites"][0]["frames"][0]["function"]);
  EXPECT_EQ(12, doc["sites"][0]["frames"][0]["line"]);
  EXPECT_EQ(5, doc["lost"]);
  // One line per site, then the summary.
  const std::string nd = render_trace_ndjson(r);
  // Three merged sites and one summary make four line feeds, so the last line is ended as well.
  EXPECT_EQ(4, std::count(nd.begin(), nd.end(), '\n'));
  // Searching from size - 2 steps over the final line feed and finds the one before the summary,
  // which starts one character later.
  EXPECT_EQ(1163, nlohmann::json::parse(nd.substr(nd.rfind('\n', nd.size() - 2) + 1))["closed"]);
}

}  // namespace
