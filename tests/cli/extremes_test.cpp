// The process table at its edges: processes that come and go during the
// scan, one process with as many descriptors as the system lets it hold,
// and command names made of every byte there is.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "report.h"

namespace cli {
namespace {

// The row of `pid` in the table `out`, or "" when there is none.
std::string row_of(const std::string& out, int pid) {
  const std::string prefix = strf("%-6d ", pid);
  for (const std::string& line : split_lines(out))
    if (line.compare(0, prefix.size(), prefix) == 0) return line;
  return "";
}

// Forks short-lived children as fast as it can until it is killed: each
// opens a few descriptors and ends, some at once, some a millisecond later.
class Churn {
 public:
  Churn() {
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ != 0) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (getppid() != parent) _exit(0);
    alarm(120);
    for (long i = 0; i < 10000000; ++i) {
      const pid_t child = fork();
      if (child == 0) {
        for (int k = 0; k < static_cast<int>(i % 7); ++k) open("/dev/null", O_RDONLY);
        if (i % 3 == 0) usleep(1000);
        _exit(0);
      }
      if (child > 0 && i % 4 != 0) waitpid(child, nullptr, 0);
      while (waitpid(-1, nullptr, WNOHANG) > 0) {
      }
    }
    _exit(0);
  }
  ~Churn() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Churn(const Churn&) = delete;
  Churn& operator=(const Churn&) = delete;

 private:
  pid_t pid_;
};

TEST(Extremes, ScansDuringProcessChurnCountTheSteadyOnesExactly) {
  const std::vector<DecoyConfig> steady = {{"cli-steady-a", 5, 64}, {"cli-steady-b", 17, 64},
                                           {"cli-steady-c", 40, 64}};
  std::vector<std::unique_ptr<Decoy>> decoys;
  for (const auto& s : steady) decoys.push_back(std::make_unique<Decoy>(s));
  Churn churn;
  Sandbox sb;
  for (int scan = 0; scan < 20; ++scan) {
    Outcome o = sb.run({"--logic", "run", "-n", "100000"});
    ASSERT_EQ(0, o.code) << o.err;
    EXPECT_EQ("", o.err);
    for (const auto& p : parse_report(o.out).problems) ADD_FAILURE() << p;
    for (size_t d = 0; d < steady.size(); ++d)
      EXPECT_EQ(row_line(decoys[d]->pid(), steady[d].comm, steady[d].fds, 64),
                row_of(o.out, decoys[d]->pid()))
          << "scan " << scan;
  }
}

// 200,000 where the hard open-files limit allows it; otherwise as many as
// it does.
TEST(Extremes, ProcessWithTheMostDescriptorsIsCountedExactly) {
  rlimit rl;
  ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &rl));
  const long most = std::min<long>(200000, static_cast<long>(rl.rlim_max) - 16);
  ASSERT_GT(most, 1000) << "the hard open-files limit is too low to be worth a test";
  Decoy many({"cli-many-fds", static_cast<int>(most), 0});
  Sandbox sb;
  Outcome o = sb.run({"--logic", "run", "-n", "1"});
  ASSERT_EQ(0, o.code) << o.err;
  EXPECT_EQ("", o.err);
  EXPECT_EQ(std::string(kTableHeader) + row_line(many.pid(), "cli-many-fds", most, 0) + "\n",
            o.out);
}

// Every byte from 0x01 to 0xFF, fifteen to a name (the kernel's most): the
// table shows control bytes as "?", printable ASCII as it is, and every
// byte from 0x80 up as "?" too, since consecutive bytes never form a UTF-8
// character.
TEST(Extremes, CommandNamesOfEveryByte) {
  std::vector<DecoyConfig> configs;
  for (int first = 1; first <= 0xFF; first += 15) {
    std::string name;
    for (int b = first; b < first + 15 && b <= 0xFF; ++b) name += static_cast<char>(b);
    configs.push_back({name, 3, 64});
  }
  std::vector<std::unique_ptr<Decoy>> decoys;
  for (const auto& c : configs) decoys.push_back(std::make_unique<Decoy>(c));
  Sandbox sb;
  Outcome o = sb.run({"--logic", "run", "-n", "100000"});
  ASSERT_EQ(0, o.code) << o.err;
  EXPECT_EQ("", o.err);
  for (size_t d = 0; d < configs.size(); ++d) {
    std::string shown = configs[d].comm;
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    EXPECT_EQ(row_line(decoys[d]->pid(), shown, 3, 64), row_of(o.out, decoys[d]->pid()));
  }
}

}  // namespace
}  // namespace cli
