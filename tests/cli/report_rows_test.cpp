// Rows of processes whose every column is known: decoys with a chosen
// command name, descriptor count and soft limit, found in a full scan.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "report.h"

namespace cli {
namespace {

struct Known {
  DecoyConfig config;
  std::string shown;           // command name as the table prints it
  std::optional<long> warning; // percentage of the warning line, if any
};

TEST(ReportRows, WarningsLimitsAndCommandNames) {
  const std::vector<Known> known = {
      // Control bytes of a name would garble the terminal; they show as '?'.
      {{"fd\x01hog\x7f", 85, 104}, "fd?hog?", 81},  // 81.7 %: the fraction is dropped
      {{"cli-79pct", 83, 104}, "cli-79pct", std::nullopt},  // 79.8 %: below the line
      {{"cli-exact80", 4, 5}, "cli-exact80", 80},
      {{"cli-over", 15, 14}, "cli-over", 107},
      {{"cli-nolimit", 3, 0}, "cli-nolimit", std::nullopt},  // limit 0 never warns
      {{"abcdefghijklmno", 2, -1}, "abcdefghijklmno", std::nullopt},
  };
  std::vector<std::unique_ptr<Decoy>> decoys;
  for (const auto& k : known) decoys.push_back(std::make_unique<Decoy>(k.config));

  Sandbox sb;
  Outcome o = sb.run({"--logic", "run", "-n", "100000"});
  ASSERT_EQ(0, o.code);
  EXPECT_EQ("", o.err);
  Report report = parse_report(o.out);
  for (const auto& p : report.problems) ADD_FAILURE() << p;

  std::vector<std::string> lines = split_lines(o.out);
  for (size_t d = 0; d < known.size(); ++d) {
    const Known& k = known[d];
    const int pid = decoys[d]->pid();
    const std::string want = row_line(pid, k.shown, k.config.fds, decoy_soft_limit(k.config));
    const std::string prefix = strf("%-6d ", pid);
    size_t at = 0;
    while (at < lines.size() && lines[at].compare(0, prefix.size(), prefix) != 0) ++at;
    ASSERT_LT(at, lines.size()) << "no row for decoy " << k.shown << " (pid " << pid << ")";
    EXPECT_EQ(want, lines[at]);
    std::string below = at + 1 < lines.size() ? lines[at + 1] + "\n" : "";
    if (k.warning)
      EXPECT_EQ(warning_line(k.shown, *k.warning), below);
    else
      EXPECT_EQ(std::string::npos, below.find("WARNING")) << "row: " << lines[at];
  }
}

}  // namespace
}  // namespace cli
