// The table's columns: the defaults are today's table, chosen ones lay out
// by their widest text, a command line is cut to the terminal, and what the
// rows read lands in JSON.
#include <gtest/gtest.h>

#include <cstring>

#include "columns.h"
#include "render_json.h"
#include "render_table.h"

namespace {

// Feeds hand-made process rows through the table and NDJSON renderers and compares the whole
// output, so even one changed space fails. A column list is first parsed into Column pointers,
// which travel to the renderer together with the extras, matched to the rows by position, and an
// optional width. The parser and the helpers that derive unit and command line texts are also
// tested alone.
Proc row(int pid, int fds, int limit, int hard, const char* comm) {
  Proc p;
  p.pid = pid;
  p.fds = fds;
  p.limit = limit;
  p.hard_limit = hard;
  std::strncpy(p.comm, comm, sizeof p.comm - 1);
  return p;
}

std::vector<const Column*> columns(const char* list) {
  std::vector<const Column*> chosen;
  std::string error;
  // Not an ASSERT, which would need a function returning void.
  EXPECT_TRUE(parse_columns(list, chosen, error)) << error;
  return chosen;
}

TEST(Columns, ChosenOnesLayOutByTheirWidestText) {
  const std::vector<Proc> rows = {row(812, 850, 1000, 4096, "a-name-longer-than-twenty"), row(7, 3, 0, 0, "b")};
  ChosenColumns chosen;
  chosen.list = columns("+user,percent,hard,cmdline");
  // In order: user, command line, exe, unit. The second row's empty strings print as dashes.
  chosen.extras = {{"postgres", "postgres -D /var/lib/x", "", ""}, {"", "", "", ""}};
  // 850 of 1000 gives 85% and the warning, which keeps the full name while COMMAND cuts it to 20
  // characters. A limit of 0 has no percentage, hence the dash.
  EXPECT_EQ("PID    COMMAND                 FDs      LIMIT  TREND USER     PERCENT       HARD CMDLINE\n"
            "812    a-name-longer-than-t    850       1000        postgres     85%       4096 postgres -D /var/lib/x\n"
            "       ^ WARNING: a-name-longer-than-twenty at 85% of FD limit\n"
            "7      b                         3          0        -              -          0 -\n",
            render_table(rows, 2, false, {}, chosen));
  // On a terminal 30 wide the command line gets what the others leave.
  chosen.list = columns("pid,cmdline,fds");
  // PID takes 7 columns and FDs 7 with its gap, which leaves 30 - 14 = 16 for "postgres -D /var".
  // The warning line is not cut.
  chosen.width = 30;
  EXPECT_EQ("PID    CMDLINE             FDs\n"
            "812    postgres -D /var    850\n"
            "       ^ WARNING: a-name-longer-than-twenty at 85% of FD limit\n"
            "7      -                     3\n",
            render_table(rows, 2, false, {}, chosen));
  ChosenColumns defaults;
  defaults.list = columns("pid,comm,fds,limit,trend");
  EXPECT_EQ(render_table(rows, 2, true), render_table(rows, 2, true, {}, defaults));
}

TEST(Columns, UnknownNamesAndAppending) {
  std::vector<const Column*> chosen;
  std::string error;
  EXPECT_FALSE(parse_columns("pid,bogus", chosen, error));
  EXPECT_EQ("unknown column 'bogus' (want pid, comm, fds, limit, hard, percent, trend, user, cmdline, exe, unit, gdi, userobj)",
            error);
  EXPECT_FALSE(parse_columns("+", chosen, error));
  EXPECT_EQ(0u, error.find("unknown column '' "));
  ASSERT_TRUE(parse_columns("+exe", chosen, error));
  // The vector has been through two failed calls, so the exact size also shows that nothing of
  // theirs, such as the valid "pid", is left in it.
  EXPECT_EQ(default_columns().size() + 1, chosen.size());
  EXPECT_STREQ("exe", chosen.back()->name);
}

TEST(Columns, UnitsAndCommandLines) {
  const struct {
    const char* cgroup;
    const char* unit;
  } cases[] = {
      {"/system.slice/leaky.service", "leaky.service"},
      {"/user.slice/user-1000.slice/user@1000.service/app.slice/run-r1.scope", "run-r1.scope"},
      {"/system.slice/docker-4f2a.scope/inner", "docker-4f2a.scope"},
      {"/system.slice", ""},
      {"/", ""},
      {"", ""},
      {"/.service", ""},
  };
  // The innermost service or scope wins, a last part without such a suffix falls back to its
  // parent, and a bare suffix is no unit.
  for (const auto& c : cases) EXPECT_EQ(c.unit, cgroup_unit(c.cgroup)) << c.cgroup;
  // The literal is split after "sleep\0" because "\05" would be read as one octal escape. The
  // explicit length 6 + 2 + 4 keeps the inner NULs, and the last NUL adds no space.
  EXPECT_EQ("sleep 5 a b", cmdline_text(std::string("sleep\0" "5\0" "a b\0", 12)));
  EXPECT_EQ("", cmdline_text(""));
}

TEST(Columns, JsonRowsGainTheChosenFields) {
  Scan scan;
  scan.time = "2026-01-02T03:04:05Z";
  scan.rows = {row(10, 3, 0, 0, "a")};
  scan.columns.list = columns("+user,exe,unit");
  // The byte FF is never valid in UTF-8 and comes out as U+FFFD, the bytes EF BF BD.
  scan.columns.extras = {{"root", "", "/usr/bin/a\xFF", ""}};
  EXPECT_EQ("{\"time\":\"2026-01-02T03:04:05Z\",\"pid\":10,\"comm\":\"a\",\"fds\":3,\"soft_limit\":null,"
            "\"hard_limit\":null,\"percent\":null,\"warning\":false,\"user\":\"root\",\"exe\":\"/usr/bin/a\xEF\xBF\xBD\","
            "\"unit\":null}\n",
            render_ndjson(scan, 1, false));
}

}  // namespace
