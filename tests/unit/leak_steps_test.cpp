// The pure steps of leak hunting as tables: what a link target is, the
// kinds line, the sort keys, the groups and the check's verdicts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "check.h"
#include "deleted_files.h"
#include "fd_kinds.h"
#include "group.h"
#include "net_namespaces.h"
#include "rank.h"
#include "render_json.h"
#include "temp_dir.h"
#include "threshold.h"

namespace {

// A limit of 0 means no limit: the ranking puts such a row last by percent, and the JSON writes
// its limits as null.
Proc row(int pid, int fds, int limit, const char* comm = "") {
  Proc p;
  p.pid = pid;
  p.fds = fds;
  p.limit = limit;
  std::strncpy(p.comm, comm, sizeof p.comm - 1);
  return p;
}

// Without a stat through the link (refused), the link's text decides.
TEST(FdKinds, FirstMatchingRuleOfTheTarget) {
  // The order of the rules shows where two could apply. A memfd's link also ends in "(deleted)"
  // but must stay a memfd, and a deleted terminal under /dev/ is deleted before it is a device.
  // "/devices/x" checks that the device rule wants the slash after "/dev".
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
  for (const auto& c : cases) EXPECT_STREQ(c.kind, describe_fd({0, c.target}, nullptr).kind.c_str()) << c.target;
}

// With the stat, the file itself decides, wherever it lives and whatever
// its name says; the anonymous kinds still go by their links.
TEST(FdKinds, FileTypeWinsOverTheLinksSpelling) {
  // The link count, not the suffix, tells a deleted file: "/tmp/x (deleted)" with one link is a
  // file that merely has such a name, and "/tmp/x" with none is deleted. Deleted also wins over
  // shm. A pipe and a named FIFO share one file type, so only the link's text separates them.
  const struct {
    const char* target;
    FileType type;
    long long links;
    const char* kind;
  } cases[] = {
      {"/srv/data", FileType::kDirectory, 2, "dir"},
      {"/tmp/x (deleted)", FileType::kRegular, 1, "file"},
      {"/tmp/x", FileType::kRegular, 0, "deleted"},
      {"/dev/shm/x (deleted)", FileType::kRegular, 0, "deleted"},
      {"/dev/shm/cache", FileType::kRegular, 1, "shm"},
      {"/dev/shmx", FileType::kRegular, 1, "file"},
      {"/tmp/qv/null", FileType::kDevice, 1, "device"},
      {"/dev/disk", FileType::kRegular, 1, "file"},
      {"/run/fifo", FileType::kFifo, 1, "fifo"},
      {"pipe:[9]", FileType::kFifo, 1, "pipe"},
      {"socket:[4]", FileType::kSocket, 1, "socket"},
      {"/memfd:cache (deleted)", FileType::kRegular, 0, "memfd"},
      {"anon_inode:[eventfd]", FileType::kOther, 1, "eventfd"},
      {"/proc/1/ns/net", FileType::kOther, 1, "other"},
  };
  for (const auto& c : cases) {
    // The empty third field means that the system names no kind itself, which leaves the choice to
    // the type, the link count and the target.
    FdEntry e{3, c.target, "", c.type, c.links, 0};
    EXPECT_STREQ(c.kind, describe_fd(e, nullptr).kind.c_str()) << c.target;
  }
}

// A socket found in its namespace's tables: kind, key, target and what the
// summary tells it apart by.
TEST(FdKinds, SocketsFromTheTables) {
  // The table is keyed by inode, so the entry at 1 answers for the link "socket:[1]". Inode 8 is
  // left out on purpose of the lookup: its socket keeps the plain kind and its link as the target.
  SocketTable t;
  t[1] = {SocketProto::kTcp, "close_wait", "127.0.0.1:50643", "10.0.0.5:5432", ""};
  t[2] = {SocketProto::kTcp, "listen", "0.0.0.0:8080", "", ""};
  t[3] = {SocketProto::kUdp, "", "[::1]:53", "", ""};
  t[4] = {SocketProto::kUnix, "", "", "", "/run/app.sock"};
  t[5] = {SocketProto::kUnix, "", "", "", "@name"};
  t[6] = {SocketProto::kUnix, "", "", "", ""};
  t[7] = {SocketProto::kNetlink, "", "", "", "route"};
  // Only tcp adds its state to the key. The group of a connected socket is its remote end without
  // the local port, so that many connections to one server add up in the summary; a socket without
  // a remote end goes by its local address, and the others by their name.
  const struct {
    const char* target;
    const char* kind;
    const char* key;
    const char* shown;
    const char* group;
  } cases[] = {
      {"socket:[1]", "tcp", "tcp:close_wait", "tcp 127.0.0.1:50643 -> 10.0.0.5:5432 close_wait", "-> 10.0.0.5:5432"},
      {"socket:[2]", "tcp", "tcp:listen", "tcp 0.0.0.0:8080 listen", "0.0.0.0:8080"},
      {"socket:[3]", "udp", "udp", "udp [::1]:53", "[::1]:53"},
      {"socket:[4]", "unix", "unix", "unix /run/app.sock", "/run/app.sock"},
      {"socket:[5]", "unix", "unix", "unix @name", "@name"},
      {"socket:[6]", "unix", "unix", "unix", ""},
      {"socket:[7]", "netlink", "netlink", "netlink route", "route"},
      {"socket:[8]", "socket", "socket", "socket:[8]", ""},
  };
  for (const auto& c : cases) {
    const FdDetail d = describe_fd({9, c.target, "", FileType::kSocket, 1, 0}, &t);
    EXPECT_EQ(c.kind, d.kind) << c.target;
    EXPECT_EQ(c.key, d.key) << c.target;
    EXPECT_EQ(c.shown, d.target) << c.target;
    EXPECT_EQ(c.group, d.group) << c.target;
  }
  // Unreadable tables leave every socket as its link.
  EXPECT_EQ("socket:[1]", describe_fd({9, "socket:[1]", "", FileType::kSocket, 1, 0}, nullptr).target);
}

// The tables as the kernel writes them (headers and spacing kept).
TEST(NetTables, ParseEveryTableByInode) {
  SocketTable t;
  // Picks the parser by the table's name. A name that kNetTableFiles lacks would parse nothing
  // without a word; the count of entries asserted below would then fall short.
  const auto parse = [&](const char* name, const std::string& text) {
    for (const NetTableFile& f : kNetTableFiles)
      if (std::string(f.name) == name) f.parse(text, t);
  };
  parse("tcp",
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:C5D3 0500000A:1538 08 00000000:00000000 00:00000000 00000000     0        0 101 1 0 20 4 30 10 -1\n"
        "   1: 00000000:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 102 1 0\n"
        "   2: garbage\n"
        "   3: 0100007F:0050 0100007F:0051 00 00000000:00000000 00:00000000 00000000     0        0 111 1\n");
  // The byte order turns within each of the four words, not over the whole address: the last word
  // 01000000 reads 00 00 00 01 and gives ::1. The second row is an IPv4 address mapped into IPv6,
  // which is shown with its dotted tail.
  parse("udp6",
        "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
        "tm->when retrnsmt   uid  timeout inode ref pointer drops\n"
        "  0: 00000000000000000000000001000000:0035 00000000000000000000000000000000:0000 07 00000000:00000000 "
        "00:00000000 00000000     0        0 103 2 0 0\n"
        "  1: 0000000000000000FFFF00000100007F:0035 00000000000000000000000000000000:0000 07 00000000:00000000 "
        "00:00000000 00000000     0        0 104 2 0 0\n");
  // The path is all that follows the inode, blanks included, and a "@" name is kept as written.
  // The last row ends at its inode, so its name must come out empty and not swallow the next line.
  parse("unix",
        "Num       RefCount Protocol Flags    Type St Inode Path\n"
        "0000000000000000: 00000002 00000000 00010000 0001 01 105 /run/a b.sock\n"
        "0000000000000000: 00000002 00000000 00010000 0001 01 106 @qv\n"
        "0000000000000000: 00000003 00000000 00000000 0001 03 107\n");
  // The second column is the netlink protocol: 0 has the name "route", while 99 has none and is
  // kept as its number.
  parse("netlink",
        "sk               Eth Pid        Groups   Rmem     Wmem     Dump  Locks    Drops    Inode\n"
        "0000000000000000 0   1          00000000 0        0        0     2        0        108\n"
        "0000000000000000 99  1          00000000 0        0        0     2        0        109\n");
  parse("packet",
        "sk               RefCnt Type Proto  Iface R Rmem   User   Inode\n"
        "0000000000000000 3      3    0003   2     1 0      0      110\n");
  // Inodes 101 to 111 make eleven entries, so neither a header nor the garbage row has added one.
  // This comes before the lookups because indexing a map with an absent inode would insert an
  // empty entry.
  ASSERT_EQ(11u, t.size());
  EXPECT_EQ("state_00", t[111].state);  // no state the kernel names
  EXPECT_EQ("127.0.0.1:50643", t[101].local);
  EXPECT_EQ("10.0.0.5:5432", t[101].remote);
  EXPECT_EQ("close_wait", t[101].state);
  EXPECT_EQ("listen", t[102].state);
  EXPECT_EQ("0.0.0.0:8080", t[102].local);
  // A listener's remote end is all zeros in the table and is stored as empty, which is what keeps
  // "->" out of its target.
  EXPECT_EQ("", t[102].remote);
  EXPECT_EQ(SocketProto::kUdp, t[103].proto);
  EXPECT_EQ("[::1]:53", t[103].local);
  EXPECT_EQ("[::ffff:127.0.0.1]:53", t[104].local);
  EXPECT_EQ("/run/a b.sock", t[105].name);
  EXPECT_EQ("@qv", t[106].name);
  EXPECT_EQ("", t[107].name);
  EXPECT_EQ("route", t[108].name);
  EXPECT_EQ("99", t[109].name);
  EXPECT_EQ(SocketProto::kPacket, t[110].proto);
}

TEST(DeletedFiles, SizesForPeopleAndTotalsOncePerFile) {
  // A tenth is shown only below 10, and that is judged after rounding: 10239 bytes are 9.999K,
  // which must read "10K" and not "10.0K". The next unit starts at 1024, so 1000 times 2^50 stays
  // "1000P".
  const struct {
    long long bytes;
    const char* text;
  } cases[] = {{0, "0B"},        {1023, "1023B"},    {1024, "1.0K"},        {12345, "12K"},
               {10239, "10K"},   {4294967296, "4.0G"}, {1LL << 62, "4.0E"}, {(1LL << 50) * 1000, "1000P"}};
  for (const auto& c : cases) EXPECT_EQ(c.text, human_size(c.bytes)) << c.bytes;
  // The first two entries are one file held by two processes: path and last two fields agree. Its
  // 100 bytes count once, and with the 50 of the other file the total is 150.
  const std::vector<DeletedFile> files = {
      {1, "a", 3, 100, "/x", 8, 7}, {2, "b", 4, 100, "/x", 8, 7}, {2, "b", 5, 50, "/y", 8, 9}};
  const DeletedTotal total = deleted_total(files);
  EXPECT_EQ(2, total.files);
  EXPECT_EQ(150, total.bytes);
  const std::string one = render_deleted({{1, "a", 3, 0, "/x", 8, 7}});
  // Cuts out the last line: the search starts before the final line feed, so it finds the one that
  // ends the line above. One file must also take the singular "file holds".
  EXPECT_EQ("1 deleted file holds 0B (0 bytes)\n", one.substr(one.rfind('\n', one.size() - 2) + 1));
}

// The two connections differ in their local ports only and fall into one line with a count of 2.
// The lines with 1 then go by kind, and the two files by target. The pipe has nothing to tell it
// apart, so its line ends at the kind, without trailing blanks.
TEST(FdKinds, SummaryMostFirstTiesByKindAndTarget) {
  SocketTable t;
  t[1] = {SocketProto::kTcp, "close_wait", "127.0.0.1:50643", "10.0.0.5:5432", ""};
  t[2] = {SocketProto::kTcp, "close_wait", "127.0.0.1:50644", "10.0.0.5:5432", ""};
  const std::vector<FdEntry> entries = {
      {0, "/dev/null", "", FileType::kDevice, 1, 0}, {1, "socket:[1]", "", FileType::kSocket, 1, 0},
      {2, "socket:[2]", "", FileType::kSocket, 1, 0}, {3, "pipe:[5]", "", FileType::kFifo, 1, 0},
      {4, "/b", "", FileType::kRegular, 1, 0},       {5, "/a", "", FileType::kRegular, 1, 0}};
  EXPECT_EQ("2  tcp:close_wait  -> 10.0.0.5:5432\n"
            "1  device          /dev/null\n"
            "1  file            /a\n"
            "1  file            /b\n"
            "1  pipe\n",
            render_summary(summarize(entries, &t)));
}

TEST(NetTables, EndpointsAndInodes) {
  // The last word 02000100 reads 00 01 00 02, giving the groups 1 and 2. In the next address two
  // runs of zero groups compete, three long and two long, and "::" must stand for the longer one
  // only.
  EXPECT_EQ("[fe80::1:2]:22", inet_endpoint("000080FE000000000000000002000100:0016"));
  EXPECT_EQ("[fe80::1:0:0:2]:22", inet_endpoint("000080FE000000000000010002000000:0016"));
  EXPECT_EQ("[::]:0", inet_endpoint("00000000000000000000000000000000:0000"));
  // Malformed ends give an empty string: one without a port, one with seven digits of address, and
  // one whose port has five digits.
  EXPECT_EQ("", inet_endpoint("0100007F"));
  EXPECT_EQ("", inet_endpoint("0100007:0050"));
  EXPECT_EQ("", inet_endpoint("0100007F:10000"));
  EXPECT_EQ(42u, socket_inode("socket:[42]"));
  // 0 stands for "no socket inode", so an empty number, trailing letters and other kinds of link
  // all come back as 0.
  EXPECT_EQ(0u, socket_inode("socket:[]"));
  EXPECT_EQ(0u, socket_inode("socket:[4x]"));
  EXPECT_EQ(0u, socket_inode("pipe:[42]"));
}

TEST(FdKinds, TypesLineLargestFirstThenByName) {
  RowKinds k;
  k.readable = true;
  // Without socket tables both sockets stay "socket". They tie with the pipes at two, and the tie
  // goes by name, as do the three kinds with one each.
  k.counts = count_kinds({{0, "/dev/null", ""}, {1, "pipe:[1]", ""}, {2, "socket:[2]", ""}, {3, "pipe:[3]", ""},
                          {4, "/a", ""}, {5, "socket:[5]", ""}, {6, "anon_inode:[eventfd]", ""}},
                         nullptr);
  EXPECT_EQ("       types: 2 pipe, 2 socket, 1 device, 1 eventfd, 1 file\n", render_types_line(k));
  // A kind the system names (a Windows handle's type) is taken as it is.
  k.counts = count_kinds({{4, "C:\\a.txt", "File"}, {8, "", "Event"}, {12, "", "Event"}}, nullptr);
  EXPECT_EQ("       types: 2 Event, 1 File\n", render_types_line(k));
  // A process with no descriptors and one that could not be read both have empty counts; the
  // readable flag alone separates "none" from "unreadable", and it is false by default.
  EXPECT_EQ("       types: none\n", render_types_line(RowKinds{true, {}}));
  EXPECT_EQ("       types: unreadable\n", render_types_line(RowKinds{}));
}

TEST(FdKinds, ListingShowsControlBytesAsQuestionMarks) {
  // The literal is split after \x1b because the "b" that follows would otherwise be read as
  // another hexadecimal digit. The kind column is padded even where the target is empty, hence the
  // blanks after "Event".
  EXPECT_EQ("FD     KIND     TARGET\n"
            "0      file     /tmp/a?b?\n"
            "10     socket   socket:[7]\n"
            "12     Event    \n",
            render_fd_listing({{0, "/tmp/a\x1b" "b\n", ""}, {10, "socket:[7]", ""}, {12, "", "Event"}}, nullptr));
}

std::vector<int> pids_of(const std::vector<Proc>& rows) {
  std::vector<int> pids;
  for (const Proc& p : rows) pids.push_back(p.pid);
  return pids;
}

// Process 7 stands before 3 in the input although they tie at 50 %, so a sort that only kept the
// input's order would fail. By percent the row without a limit goes last, though it holds the most
// descriptors; by name the empty one goes first.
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
    // Ranking works in place, so each key starts from a fresh copy and cannot profit from the
    // order the key before it left.
    std::vector<Proc> ranked = rows;
    rank_rows_by(ranked, c.key);
    EXPECT_EQ(c.pids, pids_of(ranked)) << static_cast<int>(c.key);
  }
}

TEST(Groups, SummedLargestFirstThenByName) {
  const std::vector<Proc> rows = {row(1, 5, 0), row(2, 7, 0), row(3, 12, 0), row(4, 1, 0)};
  // The names run parallel to the rows: the first name belongs to the first row. "web" gets 5 + 12
  // = 17 from two processes, "db" 7 and "cron" 1, which the limit of 2 groups then cuts off.
  const std::vector<Group> groups = sum_groups({"web", "db", "web", "cron"}, rows);
  EXPECT_EQ("USER                            PROCS      FDs\n"
            "web                                 2       17\n"
            "db                                  1        7\n",
            render_groups(groups, 2, GroupKey::kUser));
  // A limit of 0 still prints the heading.
  EXPECT_EQ("CGROUP                          PROCS      FDs\n", render_groups(groups, 0, GroupKey::kCgroup));
  // Equal sums: by name.
  EXPECT_EQ("COMMAND                         PROCS      FDs\n"
            "a                                   1        3\n"
            "b                                   1        3\n",
            render_groups(sum_groups({"b", "a"}, {row(1, 3, 0), row(2, 3, 0)}), 5, GroupKey::kComm));
}

TEST(Check, TheWorseOfProcessAndSystemDecides) {
  LeakOptions o;
  // Each case sets one process against the system's file handles, under the default thresholds of
  // 80 and 95 that the performance data repeat. With the process at 10 % and the system at 96 of
  // 100, the system alone makes it critical; -1 for both handle counts means that they could not
  // be read, and both texts leave them out.
  const struct {
    Proc worst;
    long long allocated, max;
    // The first member counts the processes that could not be read, the second tells that the
    // table hides some. They add words, and the count also a figure, but never change the code
    // here: 90 % stays a warning with three unread.
    Unseen unseen;
    std::string out;
    int code;
  } cases[] = {
      {row(4, 10, 100, "app"), 10, 100, {},
       "QUORVEL OK - app (pid 4) at 10% of its descriptor limit (10 of 100); system at 10 of 100 file handles | "
       "max_percent=10.00%;80;95;0;100 fds=10;;;0;100 files=10;;;0;100\n",
       0},
      // The process is fine; the system is not.
      {row(4, 10, 100, "app"), 90, 100, {},
       "QUORVEL WARNING - app (pid 4) at 10% of its descriptor limit (10 of 100); system at 90 of 100 file handles | "
       "max_percent=10.00%;80;95;0;100 fds=10;;;0;100 files=90;;;0;100\n",
       1},
      {row(4, 10, 100, "app"), 96, 100, {},
       "QUORVEL CRITICAL - app (pid 4) at 10% of its descriptor limit (10 of 100); system at 96 of 100 file handles | "
       "max_percent=10.00%;80;95;0;100 fds=10;;;0;100 files=96;;;0;100\n",
       2},
      // The text drops the fraction, the performance data keep two places;
      // the system unreadable.
      {row(4, 799, 1000, "a\x01"), -1, -1, {},
       "QUORVEL OK - a? (pid 4) at 79% of its descriptor limit (799 of 1000) | "
       "max_percent=79.90%;80;95;0;100 fds=799;;;0;1000\n",
       0},
      // Only above the threshold is an alert: 80.00 % is not, 80.10 % is.
      {row(4, 800, 1000, "b"), -1, -1, {},
       "QUORVEL OK - b (pid 4) at 80% of its descriptor limit (800 of 1000) | "
       "max_percent=80.00%;80;95;0;100 fds=800;;;0;1000\n",
       0},
      {row(4, 861, 1000, "b"), -1, -1, {},
       "QUORVEL WARNING - b (pid 4) at 86% of its descriptor limit (861 of 1000) | "
       "max_percent=86.10%;80;95;0;100 fds=861;;;0;1000\n",
       1},
      // A system without a maximum of its own gives no maximum to graph.
      {row(4, 10, 100, "app"), 3042, 9223372036854775807LL, {},
       "QUORVEL OK - app (pid 4) at 10% of its descriptor limit (10 of 100); system at 3042 of "
       "9223372036854775807 file handles | max_percent=10.00%;80;95;0;100 fds=10;;;0;100 files=3042;;;0\n",
       0},
      // What it could not read is said, the status is of what it saw.
      {row(4, 90, 100, "app"), -1, -1, {3, false},
       "QUORVEL WARNING - app (pid 4) at 90% of its descriptor limit (90 of 100), 3 processes not readable | "
       "max_percent=90.00%;80;95;0;100 fds=90;;;0;100 unreadable=3\n",
       1},
      {row(4, 10, 100, "app"), -1, -1, {0, true},
       "QUORVEL OK - app (pid 4) at 10% of its descriptor limit (10 of 100), the process table hides other users' "
       "processes | max_percent=10.00%;80;95;0;100 fds=10;;;0;100\n",
       0},
  };
  for (const auto& c : cases) {
    // The result is built from the scan alone, so no process table is needed. The one row is the
    // worst by itself.
    Scan scan;
    scan.rows = {c.worst};
    scan.files_allocated = c.allocated;
    scan.files_max = c.max;
    const Result r = check_result(scan, o, c.unseen);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(c.code, r.code) << c.out;
  }
}

// With no rows there is no percentage to compare, so the code is 3 and never 0: a check that saw
// nothing must not report that all is well. The text separates a selection that matched nothing
// from one whose processes were out of reach.
TEST(Check, NothingToJudgeIsUnknown) {
  const LeakOptions o;
  const Scan none;
  const struct {
    Unseen unseen;
    const char* out;
  } cases[] = {
      {{}, "QUORVEL UNKNOWN - no process selected\n"},
      {{2, false}, "QUORVEL UNKNOWN - no selected process is readable, 2 processes not readable\n"},
      {{0, true}, "QUORVEL UNKNOWN - no selected process is readable, the process table hides other users' processes\n"},
  };
  for (const auto& c : cases) {
    const Result r = check_result(none, o, c.unseen);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(3, r.code);
  }
}

// The monitoring plugins' ranges: the value alerts outside the range, or
// inside with "@"; the ends belong to the range.
TEST(Threshold, RangesOfThePluginGuidelines) {
  // A lone number is the end of a range from 0, "~" opens the lower end and an empty end opens the
  // upper one. The written form drops a start of 0, so "@:20" comes back as "@20" and "0:90.5" as
  // "90.5". The values sit on and just beside the ends, where a wrong comparison would show.
  const struct {
    const char* text;
    const char* written;  // in the performance data
    std::vector<double> alert, quiet;
  } cases[] = {
      {"80", "80", {80.01, 100}, {0, 79.99, 80}},
      {"0", "0", {0.01}, {0}},
      {"10:", "10:", {0, 9.99}, {10, 100}},
      {"~:80", "~:80", {80.5}, {0, 80}},
      {"10:20", "10:20", {9.9, 20.1}, {10, 15, 20}},
      {"@10:20", "@10:20", {10, 15, 20}, {9.9, 20.1}},
      {"@:20", "@20", {0, 20}, {20.1}},
      {"0:90.5", "90.5", {90.6}, {90.5}},
  };
  for (const auto& c : cases) {
    Threshold t;
    // A text that does not parse leaves nothing to compare, so the test stops here.
    ASSERT_TRUE(parse_threshold(c.text, t)) << c.text;
    EXPECT_EQ(c.written, threshold_text(t)) << c.text;
    for (double v : c.alert) EXPECT_TRUE(threshold_alerts(t, v)) << c.text << " at " << v;
    for (double v : c.quiet) EXPECT_FALSE(threshold_alerts(t, v)) << c.text << " at " << v;
  }
  // Refused are reversed ends, a number above 100, a sign, an exponent, a doubled mark and
  // leftovers after a number. "~:" is open at both ends and could never alert.
  for (const char* bad : {"", "@", ":", "20:10", "101", "~", "-5", "1e2", "10:x", "~:", "5::6", "@@5"}) {
    Threshold t;
    EXPECT_FALSE(parse_threshold(bad, t)) << bad;
  }
}

}  // namespace

namespace {

TEST(LeakJson, TypesPerRowAndGroups) {
  Scan scan;
  scan.time = "2026-01-02T03:04:05Z";
  Proc a = row(10, 3, 0, "a"), b = row(11, 2, 0, "b");
  scan.rows = {a, b};
  // The kinds run parallel to the rows. The second entry is an unreadable one, which must give
  // null for its types, so that a reader can tell it from a process whose kinds were counted.
  scan.kinds = {RowKinds{true, {{"socket", 2}, {"file", 1}}}, RowKinds{}};
  // What is not known is written as null and not as 0 or -1: the limits, the percent that depends
  // on them, and the system's handles that this scan never set. The types are ordered by name, so
  // "file" comes before "socket" although it was given second.
  EXPECT_EQ("{\"schema\":1,\"time\":\"2026-01-02T03:04:05Z\",\"processes\":2,\"unreadable\":0,\"files_allocated\":null,"
            "\"files_max\":null,\"rows\":["
            "{\"pid\":10,\"comm\":\"a\",\"fds\":3,\"soft_limit\":null,\"hard_limit\":null,\"percent\":null,"
            "\"warning\":false,\"types\":{\"file\":1,\"socket\":2}},"
            "{\"pid\":11,\"comm\":\"b\",\"fds\":2,\"soft_limit\":null,\"hard_limit\":null,\"percent\":null,"
            "\"warning\":false,\"types\":null}]}\n",
            render_json(scan, 2, false));
  // The byte FF is not valid UTF-8 and would spoil the JSON, so it becomes the replacement
  // character, EF BF BD. The outer count of 2 is that of the scan's rows, not the 2 + 1 of the
  // groups, and the limit of 1 leaves "db" out.
  const std::vector<Group> groups = {{"web\xFF", 2, 17}, {"db", 1, 7}};
  EXPECT_EQ("{\"schema\":1,\"time\":\"2026-01-02T03:04:05Z\",\"processes\":2,\"unreadable\":0,\"group_by\":\"user\","
            "\"groups\":[{\"user\":\"web\xEF\xBF\xBD\",\"processes\":2,\"fds\":17}]}\n",
            render_groups_json(scan, groups, 1, "user", false));
  // With the last argument true each group is an object on a line of its own. There is no outer
  // object then, so every line carries the time itself.
  EXPECT_EQ("{\"time\":\"2026-01-02T03:04:05Z\",\"comm\":\"web\xEF\xBF\xBD\",\"processes\":2,\"fds\":17}\n"
            "{\"time\":\"2026-01-02T03:04:05Z\",\"comm\":\"db\",\"processes\":1,\"fds\":7}\n",
            render_groups_json(scan, groups, 2, "comm", true));
}

}  // namespace

namespace {

// A fake process table: two processes in one namespace, a third in its own.
// The unix table holds inode 105; the tcp table holds 105 too (which a
// reader that went on would take) and 200.
TEST(NetNamespaces, ReadOncePerNamespaceAndOnlyAsFarAsNeeded) {
  TempDir root;
  const std::string unix_table =
      "Num       RefCount Protocol Flags    Type St Inode Path\n"
      "0000000000000000: 00000002 00000000 00010000 0001 01 105 /run/a.sock\n";
  const std::string tcp_table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:0050 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 105 1\n"
      "   1: 0100007F:0051 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 200 1\n";
  // Process 3 gets the same unix table but an empty tcp table, so any entry for inode 200 under it
  // could only have come from the other namespace. The comparison with std::string makes it one of
  // contents, not of pointers.
  for (const char* pid : {"1", "2", "3"}) {
    write_file(root / (std::string(pid) + "/net/unix"), unix_table);
    write_file(root / (std::string(pid) + "/net/tcp"), pid == std::string("3") ? "" : tcp_table);
    std::filesystem::create_directories(root / (std::string(pid) + "/ns"));
    // The links point at nothing that exists, as their text is all that names a namespace: 1 and 2
    // share "net:[8]", 3 has "net:[9]".
    std::filesystem::create_symlink(pid == std::string("3") ? "net:[9]" : "net:[8]",
                                    root / (std::string(pid) + "/ns/net"));
  }
  NetNamespaces namespaces(root.path().c_str());
  const SocketTable* first = namespaces.tables_for(1, {{3, "socket:[105]"}});
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(SocketProto::kUnix, first->at(105).proto);  // found in the unix table: tcp never read
  // This has to be asked before the next call, which reads on into the very same table and adds
  // 200 to it.
  EXPECT_EQ(0u, first->count(200));
  // The same namespace through another process: the tables read so far, and
  // on as far as its socket needs.
  const SocketTable* second = namespaces.tables_for(2, {{4, "socket:[200]"}});
  // Equal pointers show that the tables are kept per namespace and not per process. Inode 200 is
  // in the tcp table only, so this call had to go on from where the first one stopped.
  EXPECT_EQ(first, second);
  EXPECT_EQ("listen", second->at(200).state);
  // Another namespace has tables of its own, without the first one's 200.
  const SocketTable* third = namespaces.tables_for(3, {{5, "socket:[200]"}});
  ASSERT_NE(nullptr, third);
  EXPECT_NE(first, third);
  // A socket found in no table still gives a table, just without an entry for it; null is kept for
  // the two cases below.
  EXPECT_EQ(0u, third->count(200));
  // Null comes back although this namespace's tables are already in memory: the descriptors are
  // looked at first.
  EXPECT_EQ(nullptr, namespaces.tables_for(1, {{0, "/dev/null"}}));  // no socket: nothing read
  // Where no table can be read at all the result is null too, which describe_fd takes as "leave
  // the socket as its link".
  EXPECT_EQ(nullptr, NetNamespaces("/nonexistent").tables_for(1, {{3, "socket:[105]"}}));
}

}  // namespace
