// The reports for scripts and monitoring from a fixed scan, byte for byte,
// and the UTF-8 repair of the names they carry.
#include <gtest/gtest.h>

#include <cstring>

#include "fd_kinds.h"
#include "render_json.h"
#include "render_prom.h"
#include "utf8_text.h"

namespace {

// The number of marks depends on how far a sequence was well formed. E2 96 is a correct start that
// lacks its last byte, so both bytes share one mark. In E0 80 AF the second byte may not follow
// E0, so the sequence ends there, and 80 and AF are then strays with a mark each: three in total.
TEST(Utf8Text, IllFormedPartsBecomeOneReplacementEach) {
  // U+FFFD, the Unicode replacement character, in UTF-8.
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"postgres", "postgres"},
      {"\x1b\"\\\x7f", "\x1b\"\\\x7f"},  // control bytes are text; escaping is the format's job
      {"caf\xC3\xA9 \xE2\x96\xB2 \xF0\x9F\x90\x8D", "caf\xC3\xA9 \xE2\x96\xB2 \xF0\x9F\x90\x8D"},
      {"a\xFFz", "a" + r + "z"},
      {"\x80\xBF", r + r},                 // stray continuation bytes
      {"\xC0\xAF", r + r},                 // overlong "/"
      {"\xE0\x80\xAF", r + r + r},         // overlong, three bytes
      {"\xED\xA0\x80", r + r + r},         // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r}, // past U+10FFFF
      {"\xE2\x96", r},                     // cut off at the end: one part
      {"\xE2\x96z", r + "z"},
      {"\xF0\x9F\x90", r},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, utf8_text(c.bytes)) << c.bytes;
}

Proc row(int pid, const char* comm, int fds, int limit, int hard, long prev = -2) {
  Proc p;
  p.pid = pid;
  std::strncpy(p.comm, comm, sizeof p.comm - 1);
  p.fds = fds;
  p.limit = limit;
  p.hard_limit = hard;
  p.prev = prev;
  return p;
}

// Ranked already: a hostile name near its limit, a process without limits,
// and one more row that -n leaves out.
Scan example_scan() {
  Scan s;
  s.rows = {row(4211, "pg\x1b\"\\\xFFq", 850, 1024, 4096, 800), row(17, "init", 3, 0, 0, -1),
            row(99, "hidden", 1, 1024, 1024, 1)};
  s.unreadable = 2;
  s.files_allocated = 2848;
  s.files_max = 9223372036854775807LL;
  s.time = "2024-01-31T08:05:09Z";
  s.started = 1706688309.25;
  s.duration = 0.0125;
  return s;
}

TEST(RenderFormats, JsonAndNdjson) {
  const Scan s = example_scan();
  const std::string pg =
      R"("pid":4211,"comm":"pg\u001b\"\\)" "\xEF\xBF\xBD" R"(q","fds":850,"soft_limit":1024,)"
      R"("hard_limit":4096,"percent":83,"warning":true)";
  const std::string init =
      R"("pid":17,"comm":"init","fds":3,"soft_limit":null,"hard_limit":null,"percent":null,)"
      R"("warning":false)";
  EXPECT_EQ(R"({"schema":1,"time":"2024-01-31T08:05:09Z","processes":3,"unreadable":2,)"
            R"("files_allocated":2848,"files_max":9223372036854775807,"rows":[{)" +
                pg + "},{" + init + "}]}\n",
            render_json(s, 2, false));
  EXPECT_EQ(R"({"schema":1,"time":"2024-01-31T08:05:09Z","processes":3,"unreadable":2,)"
            R"("files_allocated":2848,"files_max":9223372036854775807,"rows":[{)" +
                pg + R"(,"previous":800,"growth":50,"rate_per_second":null,"eta_seconds":null},{)" + init +
                R"(,"previous":null,"growth":null,"rate_per_second":null,"eta_seconds":null}]})" + "\n",
            render_json(s, 2, true));
  const std::string t = R"({"time":"2024-01-31T08:05:09Z",)";
  EXPECT_EQ(t + pg + "}\n" + t + init + "}\n", render_ndjson(s, 2, false));
  EXPECT_EQ("", render_ndjson(s, 0, true));

  Scan unknown_totals = s;
  unknown_totals.files_allocated = unknown_totals.files_max = -1;
  EXPECT_EQ(R"({"schema":1,"time":"2024-01-31T08:05:09Z","processes":3,"unreadable":2,)"
            R"("files_allocated":null,"files_max":null,"rows":[]})" "\n",
            render_json(unknown_totals, 0, false));
}

// DEL and the C1 controls (here U+009B, which terminals take as CSI) are
// escaped in JSON and shown as "?" in label values; U+00A0 after them is
// text like any other.
TEST(RenderFormats, ControlsBeyondAsciiAreEscaped) {
  Scan s = example_scan();
  s.rows = {row(7, "a\x7f\xC2\x9B\xC2\xA0\x1bz", 1, 0, 0)};
  EXPECT_NE(std::string::npos,
            render_ndjson(s, 1, false).find(R"("comm":"a\u007f\u009b)" "\xC2\xA0" R"(\u001bz")"));
  EXPECT_NE(std::string::npos, render_prom(s, 1).find("comm=\"a??\xC2\xA0?z\"}"));
}

TEST(RenderFormats, Prometheus) {
  const std::string pg = "{pid=\"4211\",comm=\"pg?\\\"\\\\\xEF\xBF\xBDq\"}";
  const std::string init = "{pid=\"17\",comm=\"init\"}";
  EXPECT_EQ("# HELP quorvel_open_fds Open file descriptors of a process.\n"
            "# TYPE quorvel_open_fds gauge\n"
            "quorvel_open_fds" + pg + " 850\n"
            "quorvel_open_fds" + init + " 3\n"
            "# HELP quorvel_max_fds Soft limit of open file descriptors of a process.\n"
            "# TYPE quorvel_max_fds gauge\n"
            "quorvel_max_fds" + pg + " 1024\n"
            "# HELP quorvel_max_fds_hard Hard limit of open file descriptors of a process.\n"
            "# TYPE quorvel_max_fds_hard gauge\n"
            "quorvel_max_fds_hard" + pg + " 4096\n"
            "# HELP quorvel_files_allocated File handles allocated by the system.\n"
            "# TYPE quorvel_files_allocated gauge\n"
            "quorvel_files_allocated 2848\n"
            "# HELP quorvel_files_max Maximum number of file handles of the system.\n"
            "# TYPE quorvel_files_max gauge\n"
            "quorvel_files_max 9223372036854775807\n"
            "# HELP quorvel_processes_scanned Processes whose descriptors were counted.\n"
            "# TYPE quorvel_processes_scanned gauge\n"
            "quorvel_processes_scanned 3\n"
            "# HELP quorvel_processes_unreadable Processes whose descriptors could not be counted.\n"
            "# TYPE quorvel_processes_unreadable gauge\n"
            "quorvel_processes_unreadable 2\n"
            "# HELP quorvel_worst_fd_ratio Share of its soft limit that the selected process nearest it holds.\n"
            "# TYPE quorvel_worst_fd_ratio gauge\n"
            "quorvel_worst_fd_ratio 0.830078\n"
            "# HELP quorvel_scan_timestamp_seconds When the scan began, in seconds since the epoch.\n"
            "# TYPE quorvel_scan_timestamp_seconds gauge\n"
            "quorvel_scan_timestamp_seconds 1706688309.250\n"
            "# HELP quorvel_scan_duration_seconds Time the scan took.\n"
            "# TYPE quorvel_scan_duration_seconds gauge\n"
            "quorvel_scan_duration_seconds 0.012500\n",
            render_prom(example_scan(), 2));
}

// Every group has its series whatever -n shows; kinds only of rows that
// were read, and only with kinds at all. The lines of the plain text stay.
TEST(RenderFormats, PrometheusKindsAndGroups) {
  Scan s = example_scan();
  const std::string plain = render_prom(s, 2);
  RowKinds pg;
  pg.readable = true;
  pg.counts = {{"pipe", 2}, {"socket", 848}};
  s.kinds = {pg, RowKinds{}};
  PromGroups groups{GroupKey::kComm, {{"pg\"x", 1, 850, 0.830078125}, {"init", 2, 4, 0}}};
  const std::string text = render_prom(s, 2, groups);
  const std::string kinds =
      "# HELP quorvel_open_fds_by_kind Open file descriptors of a process by kind.\n"
      "# TYPE quorvel_open_fds_by_kind gauge\n"
      "quorvel_open_fds_by_kind{pid=\"4211\",comm=\"pg?\\\"\\\\\xEF\xBF\xBDq\",kind=\"pipe\"} 2\n"
      "quorvel_open_fds_by_kind{pid=\"4211\",comm=\"pg?\\\"\\\\\xEF\xBF\xBDq\",kind=\"socket\"} 848\n";
  const std::string group_series =
      "# HELP quorvel_group_open_fds Open file descriptors of a group's processes.\n"
      "# TYPE quorvel_group_open_fds gauge\n"
      "quorvel_group_open_fds{comm=\"pg\\\"x\"} 850\n"
      "quorvel_group_open_fds{comm=\"init\"} 4\n"
      "# HELP quorvel_group_processes Processes of a group.\n"
      "# TYPE quorvel_group_processes gauge\n"
      "quorvel_group_processes{comm=\"pg\\\"x\"} 1\n"
      "quorvel_group_processes{comm=\"init\"} 2\n"
      "# HELP quorvel_group_worst_fd_ratio Share of its soft limit that the group's process nearest it holds.\n"
      "# TYPE quorvel_group_worst_fd_ratio gauge\n"
      "quorvel_group_worst_fd_ratio{comm=\"pg\\\"x\"} 0.830078\n"
      "quorvel_group_worst_fd_ratio{comm=\"init\"} 0\n";
  const size_t hard_end = plain.find("# HELP quorvel_files_allocated");
  const size_t stamp = plain.find("# HELP quorvel_scan_timestamp_seconds");
  EXPECT_EQ(plain.substr(0, hard_end) + kinds + plain.substr(hard_end, stamp - hard_end) +
                group_series + plain.substr(stamp),
            text);
}

}  // namespace
