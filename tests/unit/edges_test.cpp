// The scanner at the edges of the hosts it meets: the cgroup layouts of a
// fake process table, the mount and status lines that tell whether the
// table hides processes, and which of the processes it could not read or
// see a selection may have asked for.
#include <gtest/gtest.h>

#include <string>

#include "proc_files.h"
#include "proc_table.h"
#include "quorvel.h"
#include "select.h"
#include "temp_dir.h"

namespace {

// A fake process with one descriptor and the given cgroup file (null: none).
void add_process(const TempDir& root, int pid, const char* cgroup) {
  const std::string dir = root / std::to_string(pid);
  write_file(dir + "/fd/0", "");
  if (cgroup) write_file(dir + "/cgroup", cgroup);
}

TEST(CgroupLayouts, UnifiedThenSystemdThenTheFirstController) {
  TempDir root;
  // Pure cgroup v2, in a unit and at the root.
  add_process(root, 11, "0::/system.slice/a.service\n");
  add_process(root, 12, "0::/\n");
  // Hybrid: the unified line stays at "/", systemd's hierarchy names the unit.
  add_process(root, 21,
              "12:memory:/system.slice/b.service\n"
              "1:name=systemd:/system.slice/b.service\n"
              "0::/\n");
  // Hybrid with the process in a unified group of its own: that one.
  add_process(root, 22, "1:name=systemd:/system.slice/c.service\n0::/system.slice/c2.service\n");
  // Version 1 only, with and without systemd's hierarchy.
  add_process(root, 31, "11:pids:/docker/d\n1:name=systemd:/system.slice/d.service\n");
  add_process(root, 32, "5:cpu,cpuacct:/docker/e\n3:memory:/docker/e-mem\n");
  // Nothing to tell.
  add_process(root, 41, nullptr);
  add_process(root, 42, "garbage without colons\n");
  const Result r = logic_run_at({"--group-by", "cgroup"}, root.path().c_str());
  EXPECT_EQ(0, r.code);
  // The unknown two first; equal sums of one descriptor each by name.
  EXPECT_EQ("CGROUP                          PROCS      FDs\n"
            "?                                   2        2\n"
            "/                                   1        1\n"
            "/docker/e                           1        1\n"
            "/system.slice/a.service             1        1\n"
            "/system.slice/b.service             1        1\n"
            "/system.slice/c2.service            1        1\n"
            "/system.slice/d.service             1        1\n",
            r.out);
}

TEST(HidePid, TheLastMountOfTheTablesDeviceDecides) {
  const std::string plain = "26 32 0:24 / /proc rw,relatime - proc proc rw\n";
  const std::string other = "30 26 0:25 / /proc/sys/fs/binfmt_misc rw - binfmt_misc binfmt rw,hidepid=2\n";
  const struct {
    std::string mountinfo;
    bool hides;
    long gid;
  } cases[] = {
      {plain, false, -1},
      {plain + "72 26 0:24 / /proc rw shared:5 - proc proc rw,hidepid=invisible\n", true, -1},
      {"72 26 0:24 / /proc rw - proc proc rw,hidepid=2,gid=27\n", true, 27},
      {"72 26 0:24 / /proc rw - proc proc rw,gid=4,hidepid=noaccess,subset=pid\n", true, 4},
      {"72 26 0:24 / /proc rw - proc proc rw,hidepid=off\n", false, -1},
      {"72 26 0:24 / /proc rw - proc proc rw,hidepid=0\n", false, -1},
      // Another device's options, or another file system's, are not the table's.
      {plain + other, false, -1},
      {"72 26 0:99 / /other rw - proc proc rw,hidepid=2\n" + plain, false, -1},
      // A later mount of the same device tells its options anew.
      {"72 26 0:24 / /proc rw - proc proc rw,hidepid=2\n" + plain, false, -1},
      {"", false, -1},
      {"0:24 -\n", false, -1},
  };
  for (const auto& c : cases) {
    long gid = 99;
    EXPECT_EQ(c.hides, parse_hidepid(c.mountinfo, 0, 24, gid)) << c.mountinfo;
    EXPECT_EQ(c.gid, gid) << c.mountinfo;
  }
}

TEST(KernelThreads, FlagsAfterTheName) {
  EXPECT_TRUE(parse_kernel_thread("2 (kthreadd) S 0 0 0 0 -1 2129984 0 0 0 0 0 0\n"));
  EXPECT_FALSE(parse_kernel_thread("1 (systemd) S 0 1 1 0 -1 4194560 0 0 0 0\n"));
  // A name may hold blanks and parentheses: the fields count from its end.
  EXPECT_FALSE(parse_kernel_thread("9 (a) S 0 0 0 0 -1 2129984) S 1 9 9 0 -1 4194560 0\n"));
  EXPECT_TRUE(parse_kernel_thread("9 (x) y) I 2 0 0 0 -1 69238880 0\n"));
  EXPECT_FALSE(parse_kernel_thread("9 (short) S 1 2"));
  EXPECT_FALSE(parse_kernel_thread(""));
}

TEST(HidePid, CapabilityBitsOfStatus) {
  const std::string status = "Name:\tquorvel\nCapInh:\t0000000000080000\nCapEff:\t000001ffffffffff\n";
  EXPECT_TRUE(parse_capability(status, "CapEff:", 19));
  EXPECT_FALSE(parse_capability("CapEff:\t0000000000000000\n", "CapEff:", 19));
  EXPECT_FALSE(parse_capability("CapInh:\t0000000000080000\n", "CapEff:", 19));
  EXPECT_TRUE(parse_capability("CapEff:\t0000000000080000", "CapEff:", 19));
  EXPECT_FALSE(parse_capability("", "CapEff:", 19));
}

Proc process(int pid, int uid) {
  Proc p;
  p.pid = pid;
  p.uid = uid;
  return p;
}

// An unreadable process counts for a selection unless what can be read of
// it (its id, its owner, its name, that it is a kernel thread) rules it out.
TEST(Unseen, UnreadableProcessesTheSelectionMayHaveAskedFor) {
  TempDir root;
  write_file(root / "1/comm", "qv-match\n");
  write_file(root / "2/comm", "other\n");
  // 3 and 4 have no name to read; 5 is a kernel thread.
  write_file(root / "5/comm", "qv-kworker\n");
  write_file(root / "5/stat", "5 (qv-kworker) I 2 0 0 0 -1 69238880 0 0 0 0\n");
  const std::vector<Proc> unreadable = {process(1, 0), process(2, 0), process(3, 0), process(4, 7),
                                        process(5, 0)};
  const struct {
    std::vector<int> pids, uids;
    const char* pattern;  // null: no "-c"
    int counted;
  } cases[] = {
      {{}, {}, nullptr, 4},
      {{1, 4}, {}, nullptr, 2},
      {{}, {7}, nullptr, 1},
      {{}, {}, "^qv-", 3},  // 1 matches, 3 and 4 cannot be told
      {{2}, {}, "^qv-", 0},
  };
  for (const auto& c : cases) {
    LeakOptions o;
    o.pids = c.pids;
    o.uids = c.uids;
    if (c.pattern) {
      o.comm_pattern = c.pattern;
      o.comm_given = true;
    }
    EXPECT_EQ(c.counted, count_unreadable_selected(root.path().c_str(), o, unreadable)) << c.counted;
  }
}

// A table that hides other users' processes matters to a selection only
// where one of them could be among those asked for.
TEST(Unseen, HiddenProcessesMayBeSelected) {
  Scan scan;
  scan.listed = {10, 11};  // a row and an unreadable process
  const struct {
    std::vector<int> pids, uids;
    bool may;
  } cases[] = {
      {{}, {}, true},   {{10, 11}, {}, false}, {{10, 12}, {}, true},
      {{}, {5}, false}, {{12}, {5}, false},    {{}, {5, 0}, true},
  };
  for (const auto& c : cases) {
    LeakOptions o;
    o.pids = c.pids;
    o.uids = c.uids;
    EXPECT_EQ(c.may, hidden_may_be_selected(o, scan, 5)) << c.pids.size() << " " << c.uids.size();
  }
}

}  // namespace
