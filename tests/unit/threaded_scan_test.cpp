// The scan of a machine-sized table, one thread against many: every read an
// option asks of every process gives the same rows, in the same order, as
// the table itself says they are; and how many CPUs the threads may use.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "proc_fixture.h"
#include "proc_table.h"
#include "scan_reads.h"
#include "usable_cpus.h"

#ifndef _WIN32
#include <sched.h>
#include <unistd.h>

#include "cgroup_tree.h"
#include "owners.h"

#include <thread>
#endif

namespace {

constexpr int kProcesses = 3000;

std::string comm_of(int pid) { return "svc-" + std::to_string(pid % 37); }
int fds_of(int pid) { return pid % 9; }
long limit_of(int pid) { return 16 + 8 * (pid % 5); }
std::string cgroup_of(int pid) { return "/system.slice/unit-" + std::to_string(pid % 11) + ".service"; }
std::string cmdline_of(int pid) { return std::string("/usr/bin/svc\0--id=", 18) + std::to_string(pid) + '\0'; }

const ProcFixture& machine() {
  static const ProcFixture* table = [] {
    std::vector<FixtureProc> procs;
    for (int pid = 1; pid <= kProcesses; ++pid)
      procs.push_back({pid, comm_of(pid), fds_of(pid), limit_of(pid), "0::" + cgroup_of(pid) + "\n", cmdline_of(pid)});
    return new ProcFixture(procs);
  }();
  return *table;
}

Scan scan_with(ScanReads reads, int threads) {
  reads.threads = threads;
  Scan scan;
  std::string error;
  EXPECT_TRUE(scan_proc_table(machine().root().c_str(), scan, error, reads)) << error;
  return scan;
}

Selection selection(std::vector<int> pids, const char* name, const char* cmdline) {
  Selection s;
  s.pids = std::move(pids);
  s.by_name = name && s.name.compile(name);
  s.by_cmdline = cmdline && s.cmdline.compile(cmdline);
  return s;
}

TEST(ThreadedScan, EveryReadGivesTheTablesAnswerOnOneThreadAndOnMany) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows scan reads one process after another";
#endif
  const Selection by_pid = selection({7, 1500, 2999, 4000}, nullptr, nullptr);
  const Selection by_name = selection({}, "^svc-(3|30)$", nullptr);
  const Selection by_cmdline = selection({}, nullptr, "--id=1[0-9]{3}$");
  const struct {
    const char* name;
    ScanReads reads;
    bool (*kept)(int pid);
  } cases[] = {
      {"count", {}, [](int) { return true; }},
      {"names", {false, false, true}, [](int) { return true; }},
      {"limits", {false, false, false, true}, [](int) { return true; }},
      {"cgroups", {false, false, false, false, true}, [](int) { return true; }},
      {"-p", {false, false, false, true, false, &by_pid}, [](int pid) { return pid == 7 || pid == 1500 || pid == 2999; }},
      {"-c", {false, false, false, true, false, &by_name}, [](int pid) { return pid % 37 == 3 || pid % 37 == 30; }},
      {"--cmdline", {false, false, true, false, false, &by_cmdline}, [](int pid) { return pid >= 1000 && pid <= 1999; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Scan one = scan_with(c.reads, 1), many = scan_with(c.reads, 8);
    ASSERT_EQ(one.rows.size(), many.rows.size());
    size_t kept = 0;
    for (int pid = 1; pid <= kProcesses; ++pid) kept += c.kept(pid);
    ASSERT_EQ(kept, many.rows.size());
    for (size_t i = 0; i < many.rows.size(); ++i) {
      const Proc &a = one.rows[i], &b = many.rows[i];
      ASSERT_EQ(a.pid, b.pid) << "the rows keep the table's order";
      ASSERT_TRUE(c.kept(b.pid)) << b.pid;
      EXPECT_EQ(fds_of(b.pid), b.fds) << b.pid;
      const bool named = c.reads.names || (c.reads.selection && c.reads.selection->by_name);
      EXPECT_EQ(named ? comm_of(b.pid) : "", std::string(b.comm)) << b.pid;
      EXPECT_EQ(std::string(a.comm), std::string(b.comm));
      EXPECT_EQ(c.reads.limits ? limit_of(b.pid) : 0, b.limit) << b.pid;
      if (c.reads.cgroups) {
        ASSERT_GE(b.cgroup, 0);
        EXPECT_EQ(cgroup_of(b.pid), many.cgroups[static_cast<size_t>(b.cgroup)]) << b.pid;
      } else {
        EXPECT_EQ(-1, b.cgroup);
      }
    }
    const std::vector<int> asked = c.reads.selection == &by_pid ? std::vector<int>{7, 1500, 2999} : std::vector<int>{};
    std::vector<int> listed = many.listed;
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(asked, listed);
    EXPECT_EQ(one.listed, many.listed);
  }
}

// A name read in the pass is parsed once: a line feed its owner put at
// its end stays part of it.
TEST(ThreadedScan, NamesKeepTheirOwnLastLineFeed) {
  const ProcFixture table({{7, "abc\n", 1}});
  ScanReads reads;
  reads.names = true;
  Scan scan;
  std::string error;
  ASSERT_TRUE(scan_proc_table(table.root().c_str(), scan, error, reads)) << error;
  ASSERT_EQ(1u, scan.rows.size());
  EXPECT_EQ("abc\n", std::string(scan.rows[0].comm));
}

}  // namespace

#ifndef _WIN32
namespace {

TEST(UsableCpus, QuotasRoundUpAndNoneIsNone) {
  const struct {
    const char* text;
    size_t cpus;
  } cpu_max[] = {{"max 100000", 0}, {"200000 100000", 2}, {"150000 100000", 2}, {"50000 100000", 1},
                 {"", 0},           {"x 100000", 0},      {"100000", 0}};
  for (const auto& c : cpu_max) EXPECT_EQ(c.cpus, cpus_of_cpu_max(c.text)) << c.text;
  EXPECT_EQ(0u, cpus_of_cfs("-1", "100000"));
  EXPECT_EQ(3u, cpus_of_cfs("250000", "100000"));
  EXPECT_EQ(0u, cpus_of_cfs("", ""));
}

// The mask is the thread's own: a thread kept to one CPU may keep one busy.
TEST(UsableCpus, FollowTheAffinityMask) {
  size_t kept = 0;
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(static_cast<int>(sched_getcpu()), &one);
    ASSERT_EQ(0, sched_setaffinity(0, sizeof one, &one));
    kept = usable_cpus();
  }).join();
  EXPECT_EQ(1u, kept);
  EXPECT_GE(usable_cpus(), 1u);
}

// The hierarchies' lists give each live process the group its own file
// gives; a process whose file says otherwise must have moved or ended
// between the two reads, and says the same on a second look.
TEST(CgroupTree, NamesEveryProcessAsItsFileDoes) {
  CgroupTree tree;
  if (!read_cgroup_tree(tree)) GTEST_SKIP() << "the hierarchies are not where the tree is read from here";
  ASSERT_EQ(1u, tree.of.count(static_cast<int>(getpid())));
  size_t compared = 0;
  for (const auto& [pid, group] : tree.of) {
    const std::string file = read_cgroup("/proc", pid);
    if (file.empty()) continue;  // ended
    ++compared;
    if (file != group) {
      CgroupTree again;
      ASSERT_TRUE(read_cgroup_tree(again));
      const auto now = again.of.find(pid);
      if (now != again.of.end()) {
        EXPECT_EQ(read_cgroup("/proc", pid), now->second) << pid;
      }
    }
  }
  EXPECT_GT(compared, 10u);
}

}  // namespace
#endif
