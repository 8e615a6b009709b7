// The pure steps of leak hunting as tables: what a link target is, the
// kinds line, the sort keys, the groups and the check's verdicts.
#include <gtest/gtest.h>

#include <cstring>

#include "check.h"
#include "fd_kinds.h"
#include "group.h"
#include "rank.h"
#include "render_json.h"

namespace {

Proc row(int pid, int fds, int limit, const char* comm = "") {
  Proc p;
  p.pid = pid;
  p.fds = fds;
  p.limit = limit;
  std::strncpy(p.comm, comm, sizeof p.comm - 1);
  return p;
}

TEST(FdKinds, FirstMatchingRuleOfTheTarget) {
  const struct {
    const char* target;
    const char* kind;
  } cases[] = {
      {"socket:[123]", "socket"},
      {"pipe:[9]", "pipe"},
      {"anon_inode:[eventfd]", "eventfd"},
      {"anon_inode:[eventpoll]", "epoll"},
      {"anon_inode:inotify", "inotify"},
      {"anon_inode:[timerfd]", "timerfd"},
      {"anon_inode:[signalfd]", "signalfd"},
      {"anon_inode:[pidfd]", "pidfd"},
      {"pidfd:[4711]", "pidfd"},
      {"anon_inode:[io_uring]", "anon"},
      {"anon_inode:bpf-map", "anon"},
      {"/memfd:cache (deleted)", "memfd"},  // a memfd is always "deleted"
      {"/var/log/app.log (deleted)", "deleted"},
      {"/dev/pts/3 (deleted)", "deleted"},
      {"/dev/null", "device"},
      {"/devices/x", "file"},
      {"/etc/passwd", "file"},
      {"/", "file"},
      {"net:[4026531840]", "other"},
      {"mnt:[4026531841]", "other"},
      {"", "other"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.kind, fd_kind(c.target)) << c.target;
}

TEST(FdKinds, TypesLineLargestFirstThenByName) {
  RowKinds k;
  k.readable = true;
  k.counts = count_kinds({{0, "/dev/null", ""}, {1, "pipe:[1]", ""}, {2, "socket:[2]", ""}, {3, "pipe:[3]", ""},
                          {4, "/a", ""}, {5, "socket:[5]", ""}, {6, "anon_inode:[eventfd]", ""}});
  EXPECT_EQ("       types: 2 pipe, 2 socket, 1 device, 1 eventfd, 1 file\n", render_types_line(k));
  // A kind the system names (a Windows handle's type) is taken as it is.
  k.counts = count_kinds({{4, "C:\\a.txt", "File"}, {8, "", "Event"}, {12, "", "Event"}});
  EXPECT_EQ("       types: 2 Event, 1 File\n", render_types_line(k));
  EXPECT_EQ("       types: none\n", render_types_line(RowKinds{true, {}}));
  EXPECT_EQ("       types: unreadable\n", render_types_line(RowKinds{}));
}

TEST(FdKinds, ListingShowsControlBytesAsQuestionMarks) {
  EXPECT_EQ("FD     KIND     TARGET\n"
            "0      file     /tmp/a?b?\n"
            "10     socket   socket:[7]\n"
            "12     Event    \n",
            render_fd_listing({{0, "/tmp/a\x1b" "b\n", ""}, {10, "socket:[7]", ""}, {12, "", "Event"}}));
}

std::vector<int> pids_of(const std::vector<Proc>& rows) {
  std::vector<int> pids;
  for (const Proc& p : rows) pids.push_back(p.pid);
  return pids;
}

TEST(RankBy, EveryKeyWithTiesByPid) {
  // 50 %, 50 % (tie), 99 %, no limit, 1 %.
  const std::vector<Proc> rows = {row(7, 50, 100, "b"), row(3, 500, 1000, "b"), row(5, 99, 100, "a"),
                                  row(2, 900, 0, "c"), row(9, 1, 100, "")};
  const struct {
    SortKey key;
    std::vector<int> pids;
  } cases[] = {{SortKey::kFds, {2, 3, 5, 7, 9}},
               {SortKey::kPercent, {5, 3, 7, 9, 2}},
               {SortKey::kPid, {2, 3, 5, 7, 9}},
               {SortKey::kName, {9, 5, 3, 7, 2}}};
  for (const auto& c : cases) {
    std::vector<Proc> ranked = rows;
    rank_rows_by(ranked, c.key);
    EXPECT_EQ(c.pids, pids_of(ranked)) << static_cast<int>(c.key);
  }
}

TEST(Groups, SummedLargestFirstThenByName) {
  const std::vector<Proc> rows = {row(1, 5, 0), row(2, 7, 0), row(3, 12, 0), row(4, 1, 0)};
  const std::vector<Group> groups = sum_groups({"web", "db", "web", "cron"}, rows);
  EXPECT_EQ("USER                            PROCS      FDs\n"
            "web                                 2       17\n"
            "db                                  1        7\n",
            render_groups(groups, 2, GroupKey::kUser));
  EXPECT_EQ("CGROUP                          PROCS      FDs\n", render_groups(groups, 0, GroupKey::kCgroup));
  // Equal sums: by name.
  EXPECT_EQ("COMMAND                         PROCS      FDs\n"
            "a                                   1        3\n"
            "b                                   1        3\n",
            render_groups(sum_groups({"b", "a"}, {row(1, 3, 0), row(2, 3, 0)}), 5, GroupKey::kComm));
}

TEST(Check, TheWorseOfProcessAndSystemDecides) {
  LeakOptions o;
  const struct {
    Proc worst;
    long long allocated, max;
    std::string out;
    int code;
  } cases[] = {
      {row(4, 10, 100, "app"), 10, 100,
       "QUORVEL OK - app (pid 4) at 10% of its descriptor limit (10 of 100); system at 10 of 100 file handles | "
       "max_percent=10%;80;95;0;100 fds=10;;;0;100 files=10;;;0;100\n",
       0},
      // The process is fine; the system is not.
      {row(4, 10, 100, "app"), 90, 100,
       "QUORVEL WARNING - app (pid 4) at 10% of its descriptor limit (10 of 100); system at 90 of 100 file handles | "
       "max_percent=10%;80;95;0;100 fds=10;;;0;100 files=90;;;0;100\n",
       1},
      {row(4, 10, 100, "app"), 95, 100,
       "QUORVEL CRITICAL - app (pid 4) at 10% of its descriptor limit (10 of 100); system at 95 of 100 file handles | "
       "max_percent=10%;80;95;0;100 fds=10;;;0;100 files=95;;;0;100\n",
       2},
      // 79.9 % is below 80 though it prints as 79; the system unreadable.
      {row(4, 799, 1000, "a\x01"), -1, -1,
       "QUORVEL OK - a? (pid 4) at 79% of its descriptor limit (799 of 1000) | "
       "max_percent=79%;80;95;0;100 fds=799;;;0;1000\n",
       0},
      {row(4, 800, 1000, "b"), -1, -1,
       "QUORVEL WARNING - b (pid 4) at 80% of its descriptor limit (800 of 1000) | "
       "max_percent=80%;80;95;0;100 fds=800;;;0;1000\n",
       1},
  };
  for (const auto& c : cases) {
    Scan scan;
    scan.rows = {c.worst};
    scan.files_allocated = c.allocated;
    scan.files_max = c.max;
    const Result r = check_result(scan, o);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(c.code, r.code) << c.out;
  }
}

}  // namespace

namespace {

TEST(LeakJson, TypesPerRowAndGroups) {
  Scan scan;
  scan.time = "2026-01-02T03:04:05Z";
  Proc a = row(10, 3, 0, "a"), b = row(11, 2, 0, "b");
  scan.rows = {a, b};
  scan.kinds = {RowKinds{true, {{"socket", 2}, {"file", 1}}}, RowKinds{}};
  EXPECT_EQ("{\"schema\":1,\"time\":\"2026-01-02T03:04:05Z\",\"processes\":2,\"unreadable\":0,\"files_allocated\":null,"
            "\"files_max\":null,\"rows\":["
            "{\"pid\":10,\"comm\":\"a\",\"fds\":3,\"soft_limit\":null,\"hard_limit\":null,\"percent\":null,"
            "\"warning\":false,\"types\":{\"file\":1,\"socket\":2}},"
            "{\"pid\":11,\"comm\":\"b\",\"fds\":2,\"soft_limit\":null,\"hard_limit\":null,\"percent\":null,"
            "\"warning\":false,\"types\":null}]}\n",
            render_json(scan, 2, false));
  const std::vector<Group> groups = {{"web\xFF", 2, 17}, {"db", 1, 7}};
  EXPECT_EQ("{\"schema\":1,\"time\":\"2026-01-02T03:04:05Z\",\"processes\":2,\"unreadable\":0,\"group_by\":\"user\","
            "\"groups\":[{\"user\":\"web\xEF\xBF\xBD\",\"processes\":2,\"fds\":17}]}\n",
            render_groups_json(scan, groups, 1, "user", false));
  EXPECT_EQ("{\"time\":\"2026-01-02T03:04:05Z\",\"comm\":\"web\xEF\xBF\xBD\",\"processes\":2,\"fds\":17}\n"
            "{\"time\":\"2026-01-02T03:04:05Z\",\"comm\":\"db\",\"processes\":1,\"fds\":7}\n",
            render_groups_json(scan, groups, 2, "comm", true));
}

}  // namespace
