// How fast descriptors come, against the built program: the arguments it
// refuses, and what a real holder's descriptors did between two looks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace cli {
namespace {

using V = std::vector<std::string>;

// Every refusal of these options: one line on standard error (or the
// check's UNKNOWN line on standard output), nothing else, and its code.
TEST(RateErrors, OneLineAndTheExitCode) {
  const struct {
    V args;
    std::string out, err;
    int code;
  } cases[] = {
      {{"--sort", "growth"}, "", "quorvel: error: --sort growth, rate and eta need --trend or --watch\n", 2},
      {{"--sort=eta", "-n", "1"}, "", "quorvel: error: --sort growth, rate and eta need --trend or --watch\n", 2},
      {{"--eta-warn", "30m"}, "", "quorvel: error: --eta-warn and --eta-crit need --check\n", 2},
      {{"--check", "--eta-warn", "30x"},
       "QUORVEL UNKNOWN - invalid --eta-warn '30x' (want a duration such as 45s, 30m, 2h or 1d)\n", "", 3},
      {{"--check", "--eta-crit=0"},
       "QUORVEL UNKNOWN - invalid --eta-crit '0' (want a duration such as 45s, 30m, 2h or 1d)\n", "", 3},
      {{"--check", "--eta-warn", "-5m"},
       "QUORVEL UNKNOWN - invalid --eta-warn '-5m' (want a duration such as 45s, 30m, 2h or 1d)\n", "", 3},
      {{"--check", "--eta-warn", "1h", "--eta-crit", "1d"},
       "QUORVEL UNKNOWN - --eta-crit of 86400s is beyond --eta-warn of 3600s\n", "", 3},
  };
  for (const auto& c : cases) {
    const Outcome o = Sandbox().run(c.args);
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(c.code, o.code) << what;
    EXPECT_EQ(c.out, o.out) << what;
    EXPECT_EQ(c.err, o.err) << what;
  }
}

}  // namespace
}  // namespace cli
