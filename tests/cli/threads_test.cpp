// Every option that reads a file of every process, over a machine-sized
// made-up table: on one CPU the scan keeps to one thread, on all of them it
// shares the table among several, and both give the table's own answer.
#include <gtest/gtest.h>

#include <unistd.h>

#include "harness.h"
#include "proc_fixture.h"

namespace cli {
namespace {

constexpr int kProcesses = 3000;

// pid % 9 descriptors under a limit of 16 to 48: the fullest is pid 35, 8 of 16.
ProcFixture machine() {
  std::vector<FixtureProc> procs;
  for (int pid = 1; pid <= kProcesses; ++pid)
    procs.push_back({pid, "svc-" + std::to_string(pid % 37), pid % 9, 16 + 8 * (pid % 5),
                     "0::/system.slice/unit-" + std::to_string(pid % 11) + ".service\n",
                     std::string("/usr/bin/svc\0id=", 16) + std::to_string(pid) + '\0'});
  return ProcFixture(procs);
}

TEST(ThreadedOptions, OneThreadAndManyGiveTheTablesAnswer) {
  const ProcFixture table = machine();
  Sandbox sb;
  const std::string own = std::to_string(getuid());
  const struct {
    std::vector<std::string> args;
    std::string part;  // in the report
    size_t lines;  // of the report
    bool linux_only;  // owners, cgroups and command lines, which Windows does not show
  } cases[] = {
      {{"-n", "2"}, kTableHeader + row_line(8, "svc-8", 8, 40) + "\n", 3, false},
      {{"--check"}, "QUORVEL OK - svc-35 (pid 35) at 50% of its descriptor limit (8 of 16)", 1, false},
      {{"-n", "1", "--sort", "percent"}, row_line(35, "svc-35", 8, 16), 2, false},
      {{"-n", "100", "-c", "^svc-3$"}, row_line(3, "svc-3", 3, 40), 83, false},  // pids 3, 40, ... 2990
      {{"-n", "2000", "--cmdline", "id=2[0-9]{3}$"}, row_line(2006, "svc-8", 8, 24), 1001, true},
      {{"-n", "100", "-u", own}, row_line(35, "svc-35", 8, 16), 101, true},
      {{"--group-by", "comm", "-n", "40"}, "svc-8 ", 38, false},
      {{"--group-by", "cgroup"}, "/system.slice/unit-", 11, true},
      {{"--group-by", "user"}, "3000", 2, true},
  };
  for (const auto& c : cases) {
    if (c.linux_only && under_runner()) continue;
    std::vector<std::string> args = {"--proc-root", table.root()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string shown = ::testing::PrintToString(c.args);
    const Outcome many = sb.run(args);
    // Wine's runs read the table one process after another anyway.
    const Outcome one = under_runner() ? many : sb.run_wrapped({"taskset", "-c", "0"}, -1, args);
    EXPECT_EQ(0, many.code) << shown << many.err;
    EXPECT_EQ(one.out, many.out) << shown;
    EXPECT_NE(std::string::npos, many.out.find(c.part)) << shown << "\n" << many.out.substr(0, 400);
    EXPECT_EQ(c.lines, split_lines(many.out).size()) << shown;
  }
}

}  // namespace
}  // namespace cli
