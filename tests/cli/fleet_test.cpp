// What a fleet's Prometheus keeps of a machine: the series beside the rows
// (kinds, groups, the worst ratio, the scan's time), read back by promtool.
// Decoys with known counts and limits give every value.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "tools.h"

namespace cli {
namespace {

class Fleet : public ::testing::Test {
 protected:
  // Each run's text passes promtool's lint.
  Outcome run_prom(const std::vector<std::string>& args) const {
    Outcome o = sb_.run(args);
    EXPECT_EQ(0, o.code) << o.err;
    EXPECT_EQ("", o.err);
    return o;
  }
  void expect_clean(const std::string& text) const {
    const std::optional<Said> check = promtool_check(text);
    if (!check) return;
    EXPECT_EQ(0, check->status) << check->text;
    EXPECT_EQ("", check->text) << text;
  }
  std::string pids() const {
    return std::to_string(kinds_.pid()) + "," + std::to_string(near_.pid()) + "," +
           std::to_string(near_too_.pid());
  }

  Decoy kinds_{{"flt-kinds", 4, 100, 200, {FdKind::kSocket, FdKind::kPipe}}};
  Decoy near_{{"flt-near", 8, 10, 20}};
  Decoy near_too_{{"flt-near", 2, 10, 20}};
  Sandbox sb_;
};

TEST_F(Fleet, KindsOfTheShownRowsAndTheWorstRatio) {
  if (under_runner()) GTEST_SKIP() << "this platform shows no descriptor targets";
  const Outcome o = run_prom({"--format", "prom", "--types", "-p", pids(), "-n", "3"});
  const std::string row = strf("{pid=\"%d\",comm=\"flt-kinds\",", kinds_.pid());
  for (const char* sample : {"kind=\"device\"} 4", "kind=\"pipe\"} 1", "kind=\"unix\"} 1"})
    EXPECT_TRUE(has_line(o.out, "quorvel_open_fds_by_kind" + row + sample)) << sample << "\n" << o.out;
  EXPECT_TRUE(has_line(o.out, "quorvel_worst_fd_ratio 0.8")) << o.out;
  expect_clean(o.out);

  // Kinds only of the rows shown.
  const Outcome top = run_prom({"--format", "prom", "--types", "-p", pids(), "-n", "1"});
  EXPECT_EQ(std::string::npos, top.out.find("comm=\"flt-kinds\",kind=")) << top.out;
}

// Every group keeps its series whatever -n shows; the rows stay bounded by
// -n, and the textfile carries the same series.
TEST_F(Fleet, GroupSeriesBesideBoundedRows) {
  const std::vector<std::string> groups = {
      "quorvel_group_open_fds{comm=\"flt-near\"} 10",      "quorvel_group_open_fds{comm=\"flt-kinds\"} 6",
      "quorvel_group_processes{comm=\"flt-near\"} 2",      "quorvel_group_processes{comm=\"flt-kinds\"} 1",
      "quorvel_group_worst_fd_ratio{comm=\"flt-near\"} 0.8", "quorvel_group_worst_fd_ratio{comm=\"flt-kinds\"} 0.06",
  };
  const Outcome o = run_prom({"--format", "prom", "--group-by", "comm", "-p", pids(), "-n", "1"});
  for (const std::string& line : groups) EXPECT_TRUE(has_line(o.out, line)) << line << "\n" << o.out;
  size_t rows = 0;
  for (const std::string& line : split_lines(o.out)) rows += line.rfind("quorvel_open_fds{", 0) == 0;
  EXPECT_EQ(1u, rows) << o.out;
  EXPECT_TRUE(has_line(o.out, strf("quorvel_open_fds{pid=\"%d\",comm=\"flt-near\"} 8", near_.pid())));
  expect_clean(o.out);

  const std::string path = sb_.cwd() + "/groups.prom";
  const Outcome file_run = run_prom({"--textfile", path, "--group-by=comm", "-p", pids()});
  EXPECT_EQ("", file_run.out);
  const std::optional<std::string> text = read_file(path);
  ASSERT_TRUE(text);
  for (const std::string& line : groups) EXPECT_TRUE(has_line(*text, line)) << line << "\n" << *text;
}

// A process table of two made-up processes, one with the pid of the real
// init: whatever the program says of them came from below the root it was
// given, and a file the table lacks (sys/fs/file-nr) is not looked up in
// the real /proc either. The same two with their descriptors as links, for
// the reports that read where they point.
class ProcRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const TempDir* root : {&root_, &links_}) {
      const std::string init = *root / "1";
      write_file(init + "/comm", "fake-init\n");
      write_file(init + "/cgroup", "0::/fake.slice\n");
      write_file(init + "/limits",
                 "Limit                     Soft Limit           Hard Limit           Units     \n"
                 "Max open files            4                    8                    files     \n");
      write_file(*root / "77/comm", "fake-two\n");
    }
    for (int fd = 0; fd < 3; ++fd) write_file(root_ / ("1/fd/" + std::to_string(fd)), "");
    write_file(root_ / "77/fd/0", "");
    std::filesystem::create_directories(links_ / "1/fd");
    const char* targets[] = {"socket:[12]", "pipe:[3]", "/dev/null"};
    for (int fd = 0; fd < 3; ++fd)
      std::filesystem::create_symlink(targets[fd], links_ / ("1/fd/" + std::to_string(fd)));
    std::filesystem::create_directories(links_ / "77/fd");
    std::filesystem::create_symlink("/etc/fake", links_ / "77/fd/0");
  }
  TempDir root_, links_;
  Sandbox sb_;
};

TEST_F(ProcRoot, EveryReportReadsTheTableItIsGiven) {
  const std::string table = kTableHeader + row_line(1, "fake-init", 3, 4) + "\n" +
                            row_line(77, "fake-two", 1, 0) + "\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;  // exact, or with `part` a piece of it
    bool part;
    bool linux_only;  // descriptor targets and cgroups, which Windows does not show
  } cases[] = {
      {{}, table, false, false},
      {{"--sort", "percent", "-c", "fake-i.*"}, kTableHeader + row_line(1, "fake-init", 3, 4) + "\n", false, false},
      {{"--format", "json"}, R"("processes":2,"unreadable":0,"files_allocated":null,"files_max":null,)", true, false},
      {{"--format", "prom"}, "quorvel_worst_fd_ratio 0.75\n", true, false},
      {{"--check"}, "QUORVEL OK - fake-init (pid 1) at 75% of its descriptor limit (3 of 4)", true, false},
      {{"--group-by", "cgroup"}, "/fake.slice                         1        3\n", true, true},
      {{"--types", "-p", "77"}, kTableHeader + row_line(77, "fake-two", 1, 0) + "\n       types: 1 file\n", false, true},
      {{"--fds", "1"}, "FD     KIND     TARGET\n0      socket   socket:[12]\n1      pipe     pipe:[3]\n2      device   /dev/null\n",
       false, true},
  };
  for (const Case& c : cases) {
    if (c.linux_only && under_runner()) continue;
    const bool links = c.args.size() > 1 && (c.args[0] == "--types" || c.args[0] == "--fds");
    std::vector<std::string> args = {"--proc-root", links ? links_.path() : root_.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = sb_.run(args);
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(0, o.code) << shown << o.err;
    if (c.part)
      EXPECT_NE(std::string::npos, o.out.find(c.out)) << shown << "\n" << o.out;
    else
      EXPECT_EQ(c.out, o.out) << shown;
  }
  const Outcome prom = sb_.run({"--proc-root=" + root_.path(), "--format=prom"});
  EXPECT_EQ(std::string::npos, prom.out.find("\nquorvel_files_max ")) << prom.out;

  const Outcome missing = sb_.run({"--proc-root", root_ / "none"});
  EXPECT_EQ(1, missing.code);
  EXPECT_EQ("quorvel: " + (root_ / "none") + ": No such file or directory\n", missing.err);
  if (under_runner()) {  // the one build with a handle table, which no folder can stand for
    const Outcome both = sb_.run({"--proc-root", root_.path(), "--handles"});
    EXPECT_EQ(2, both.code);
    EXPECT_EQ("quorvel: error: --proc-root cannot go with --handles\n", both.err);
  }
  const Outcome empty = sb_.run({"--proc-root="});
  EXPECT_EQ(2, empty.code);
  EXPECT_EQ("quorvel: error: --proc-root needs a directory\n", empty.err);
}

}  // namespace
}  // namespace cli
