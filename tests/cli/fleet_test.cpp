// What a fleet's Prometheus keeps of a machine: the series beside the rows
// (kinds, groups, the worst ratio, the scan's time), read back by promtool.
// Decoys with known counts and limits give every value.

#include <gtest/gtest.h>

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
    const std::optional<std::string> promtool = tool("promtool");
    if (!promtool) {
      EXPECT_FALSE(on_ci()) << "promtool is missing; CI installs the package prometheus";
      return;
    }
    TempDir dir;
    write_file(dir / "scan.prom", text);
    const Said check = shell(*promtool + " check metrics < " + (dir / "scan.prom"));
    EXPECT_EQ(0, check.status) << check.text;
    EXPECT_EQ("", check.text) << text;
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
  for (const char* sample : {"kind=\"device\"} 4", "kind=\"pipe\"} 1", "kind=\"socket\"} 1"})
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

}  // namespace
}  // namespace cli
