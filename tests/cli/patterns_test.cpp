// "-c" in every build: the same holders picked by the same patterns, and
// the patterns that crashed, hung or filled memory before refused with one
// line or matched in one pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "report.h"

namespace cli {
namespace {

using V = std::vector<std::string>;

const char* const kNames[] = {"qp-alpha", "qp-beta_2", "qp-x.y", "qp-aaaaaaaaaaaa", "qp-\xC3\xA9t\xC3\xA9"};
enum { kAlpha = 1, kBeta = 2, kDot = 4, kAs = 8, kAccent = 16 };

TEST(Patterns, PickTheSameHoldersInEveryBuild) {
  std::vector<std::unique_ptr<Decoy>> decoys;
  std::string pids;
  for (const char* name : kNames) {
    decoys.push_back(std::make_unique<Decoy>(DecoyConfig{name, 3, 64}));
    pids += (pids.empty() ? "" : ",") + std::to_string(decoys.back()->pid());
  }
  const struct {
    const char* pattern;
    int picked;  // the holders, as bits of kNames
  } cases[] = {
      {"^qp-(alpha|beta_2)$", kAlpha | kBeta},
      {"^qp-[[:alpha:]]+$", kAlpha | kAs},
      {"\\.", kDot},
      {"^qp-a{12}$", kAs},
      {"^qp-a{2,3}", kAs},
      {"^qp-.{5}$", kAlpha | kAccent},  // bytes, not characters
      {"\\<beta", kBeta},
      {"_2\\>", kBeta},
      {"^qp-\\w+$", kAlpha | kBeta | kAs},
      {"[^[:print:]]", kAccent},
      {"\xC3\xA9t", kAccent},
      {"^(.*)*x$", 0},  // exponential for a backtracking matcher
      {"^(a|a)*$|^qp-(a+)+$", kAs},
  };
  for (const auto& c : cases) {
    Sandbox sb;
    // Wine hands arguments on as UTF-8 only in a UTF-8 locale.
    const Outcome o = sb.run({"-c", c.pattern, "-p", pids, "--sort", "pid"}, {{"LANG", "C.UTF-8"}});
    ASSERT_EQ(0, o.code) << c.pattern << ": " << o.err;
    EXPECT_EQ("", o.err) << c.pattern;
    std::vector<int> want, got;
    for (size_t i = 0; i < decoys.size(); ++i)
      if (c.picked & (1 << i)) want.push_back(decoys[i]->pid());
    std::sort(want.begin(), want.end());
    for (const Row& r : parse_report(o.out).rows) got.push_back(r.pid);
    EXPECT_EQ(want, got) << c.pattern << ":\n" << o.out;
  }
}

TEST(Patterns, BeyondTheBoundsOneLineAndExitTwo) {
  const struct {
    std::string pattern;
    std::string error;
  } cases[] = {
      {std::string(20000, '('), "expression for -c is longer than 4096 bytes"},
      {std::string(2000, '(') + "a" + std::string(2000, ')'),
       "expression for -c nests groups deeper than 32"},
      {"((((a{1,100}){1,100}){1,100}){1,100})",
       "expression for -c is too large (more than 10000 steps with its counts written out)"},
      {"a{256}", "expression for -c counts a repetition past 255"},
      {"(a)\\1", "invalid expression '(a)\\1' for -c: back-references are not supported"},
      {"a{1,2", "invalid expression 'a{1,2' for -c"},
  };
  for (const auto& c : cases) {
    Sandbox sb;
    const Outcome o = sb.run({"-c", c.pattern});
    EXPECT_EQ(2, o.code) << c.error;
    EXPECT_EQ("", o.out) << c.error;
    EXPECT_EQ("quorvel: error: " + c.error + "\n", o.err);
  }
  // The command line's pattern is the same language with the same bounds.
  Sandbox sb;
  const Outcome o = sb.run({"--cmdline", std::string(20000, '(')});
  EXPECT_EQ(2, o.code);
  EXPECT_EQ("quorvel: error: expression for --cmdline is longer than 4096 bytes\n", o.err);
}

// The deepest a pattern goes within the bounds: every repetition and group
// is a level of the compiler's and the matcher's work, and neither build
// runs out of stack on them.
TEST(Patterns, TheDeepestWithinTheBoundsAreTaken) {
  std::string nested = std::string(32, '(') + "a";
  for (int i = 0; i < 32; ++i) nested += ")" + std::string(120, '*');
  for (const std::string& pattern : {"a" + std::string(4095, '*'), nested}) {
    Sandbox sb;
    const Outcome o = sb.run({"-c", pattern, "-n", "0"});
    EXPECT_EQ(0, o.code) << pattern.substr(0, 40);
    EXPECT_EQ(kTableHeader, o.out);
    EXPECT_EQ("", o.err);
  }
}

}  // namespace
}  // namespace cli
