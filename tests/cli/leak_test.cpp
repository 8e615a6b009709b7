// Leak hunting against holders whose every descriptor, name, owner and
// limit the test sets: the filters pick exactly them, the kinds are theirs,
// a watch sees the growth the test causes, the check judges them, and a
// user without root counts a holder of root's.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"
#include "report.h"
#include "wait_until.h"

namespace cli {
namespace {

using V = std::vector<std::string>;
using std::chrono::milliseconds;

// The uid Linux systems customarily give to nobody. The tests also use that name for it, so the
// user database must link the two.
constexpr int kNobody = 65534;

std::string pid_text(const Decoy& d) { return std::to_string(d.pid()); }

// The row counts the plain descriptors and one more for each entry in kinds: LeakKinds asks for 2
// and 12 kinds, so its row says 14. The trend stays empty for a single scan and for the first
// report of a watch.
std::string row_of(const Decoy& d, const DecoyConfig& c, const std::string& trend = "") {
  return row_line(d.pid(), c.comm, c.fds + static_cast<long>(c.kinds.size()), decoy_soft_limit(c), trend) + "\n";
}

// The table of exactly these rows, in this order.
std::string table_of(const std::vector<std::string>& rows) {
  std::string out = kTableHeader;
  for (const std::string& r : rows) out += r;
  return out;
}

TEST(LeakFilters, PickExactlyTheHoldersAskedFor) {
  const DecoyConfig alpha{"qv-alpha", 7, -1}, gamma{"qv-gamma", 5, -1};
  DecoyConfig beta{"qv-beta", 6, -1};
  beta.uid = kNobody;
  Decoy a(alpha), b(beta), g(gamma);
  const std::string ra = row_of(a, alpha), rb = row_of(b, beta), rg = row_of(g, gamma);
  const std::string all = pid_text(a) + "," + pid_text(b) + "," + pid_text(g);
  struct Case {
    V args;
    std::string out;
    bool needs_owners;  // -u: refused where owners cannot be shown
  } cases[] = {
      // A listed id without a process gives no row.
      {{"-p", pid_text(a) + "," + pid_text(g) + ",999999999"}, table_of({ra, rg}), false},
      // Always within our own holders: another test run may hold the same names.
      {{"-c", "^qv-(alpha|gamma)$", "-p", all}, table_of({ra, rg}), false},
      {{"-c", "alpha|beta", "-p", all}, table_of({ra, rb}), false},
      {{"-p", pid_text(a), "-c", "beta"}, kTableHeader, false},
      {{"-u", "nobody", "-c", "^qv-", "-p", all}, table_of({rb}), true},
      {{"-u", "65534,root", "-p", all}, table_of({ra, rb, rg}), true},
      {{"-u", "root", "-p", pid_text(b)}, kTableHeader, true},
  };
  for (const Case& c : cases) {
    if (c.needs_owners && under_runner()) continue;  // refused there, below
    V args = c.args;
    args.insert(args.end(), {"-n", "100"});
    Sandbox sb;
    const Outcome o = sb.run(args);
    EXPECT_EQ(0, o.code) << args[1];
    EXPECT_EQ(c.out, o.out) << args[1];
    EXPECT_EQ("", o.err) << args[1];
  }
}

TEST(LeakSort, EveryKeyOrdersTheHolders) {
  // 10 %, 5 %, 90 % of their limits and one without a limit.
  const std::vector<DecoyConfig> configs = {
      {"qv-s-b", 10, 100}, {"qv-s-d", 50, 1000}, {"qv-s-a", 90, 100}, {"qv-s-c", 3, 0}};
  std::vector<std::unique_ptr<Decoy>> d;
  std::string list;
  for (const DecoyConfig& c : configs) {
    d.push_back(std::make_unique<Decoy>(c));
    list += (list.empty() ? "" : ",") + pid_text(*d.back());
  }
  // Pids need not rise in the order of creation, because the kernel's numbering wraps around, so
  // the expected order is sorted from the real pids.
  std::vector<int> by_pid = {0, 1, 2, 3};
  std::sort(by_pid.begin(), by_pid.end(), [&](int x, int y) { return d[x]->pid() < d[y]->pid(); });
  // The fds, percent and name orders all differ, so a mix-up of these keys shows. By fds the
  // counts run 90, 50, 10, 3; by percent the holder with 50 of 1000 has only 5 % and falls behind
  // the one with 10 of 100.
  const struct {
    const char* key;
    std::vector<int> order;  // indexes into configs
  } cases[] = {
      {"fds", {2, 1, 0, 3}}, {"percent", {2, 0, 1, 3}}, {"name", {2, 0, 3, 1}}, {"pid", by_pid}};
  for (const auto& c : cases) {
    Sandbox sb;
    const Outcome o = sb.run({"--sort", c.key, "-p", list});
    ASSERT_EQ(0, o.code) << c.key;
    // Only the rows are used here. parse_report also notes a problem when counts do not descend,
    // which the percent order (90, 10, 50, 3) does on purpose. It takes in the warning below the
    // 90 % row without making a row of it.
    const Report report = parse_report(o.out);
    std::vector<int> got, want;
    for (const Row& r : report.rows) got.push_back(r.pid);
    for (int i : c.order) want.push_back(d[i]->pid());
    EXPECT_EQ(want, got) << c.key << ":\n" << o.out;
  }
}

TEST(LeakKinds, TypesAndListingNameEveryKind) {
  if (under_runner()) GTEST_SKIP() << "refused under Wine (LeakPlatform)";
  DecoyConfig config{"qv-kinds", 2, -1};
  config.kinds = {FdKind::kSocket, FdKind::kPipe,  FdKind::kEventfd, FdKind::kEpoll,
                  FdKind::kInotify, FdKind::kTimerfd, FdKind::kSignalfd, FdKind::kPidfd,
                  FdKind::kMemfd,  FdKind::kDeleted, FdKind::kDevice, FdKind::kFile};
  Decoy d(config);
  Sandbox sb;
  Outcome o = sb.run({"--types", "-p", pid_text(d)});
  EXPECT_EQ(0, o.code);
  EXPECT_EQ(table_of({row_of(d, config),
                      "       types: 3 device, 1 deleted, 1 epoll, 1 eventfd, 1 file, 1 inotify, 1 memfd, "
                      "1 pidfd, 1 pipe, 1 signalfd, 1 timerfd, 1 unix\n"}),
            o.out);

  o = sb.run({"--fds", pid_text(d)});
  ASSERT_EQ(0, o.code) << o.err;
  const std::vector<std::string> lines = split_lines(o.out);
  // In descriptor order: kind and how the target begins. The numbers are
  // the kernel's to choose (the decoy's start-up pipe takes one of them).
  const struct {
    const char* kind;
    const char* target;
  } want[] = {{"device", "/dev/null"},
              {"device", "/dev/null"},
              {"unix", "unix"},
              {"pipe", "pipe:["},
              {"eventfd", "anon_inode:[eventfd]"},
              {"epoll", "anon_inode:[eventpoll]"},
              {"inotify", "anon_inode:inotify"},
              {"timerfd", "anon_inode:[timerfd]"},
              {"signalfd", "anon_inode:[signalfd]"},
              {"pidfd", ""},
              {"memfd", "/memfd:decoy"},
              {"deleted", "/tmp/decoy-deleted-"},
              {"device", "/dev/zero"},
              {"file", "/etc/passwd"}};
  ASSERT_EQ(std::size(want) + 1, lines.size()) << o.out;
  EXPECT_EQ("FD     KIND     TARGET", lines[0]);
  long last = -1;
  for (size_t i = 0; i < std::size(want); ++i) {
    const std::string& line = lines[i + 1];
    const long fd = std::strtol(line.c_str(), nullptr, 10);
    EXPECT_GT(fd, last) << line;
    last = fd;
    const std::string tail = strf("%-8s %s", want[i].kind, want[i].target);
    EXPECT_EQ(strf("%-6ld ", fd) + tail, line.substr(0, 7 + tail.size()));
  }

  o = sb.run({"--fds", "999999999"});
  EXPECT_EQ(1, o.code);
  EXPECT_EQ("", o.out);
  EXPECT_EQ("quorvel: error: cannot read the descriptors of process 999999999: No such file or directory\n",
            o.err);
}

// The reports of a watch, each a whole table: header first, whole lines.
std::vector<std::string> reports_of(const std::string& out) {
  // Text before the first header is dropped, and output without a header gives an empty vector.
  // The last piece runs to the end of the output, so a report cut short is kept and can be
  // noticed.
  std::vector<std::string> reports;
  for (size_t at = out.find(kTableHeader); at != std::string::npos;) {
    const size_t next = out.find(kTableHeader, at + 1);
    reports.push_back(out.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return reports;
}

TEST(LeakWatch, SeesTheGrowthBetweenTwoReports) {
  DecoyConfig config{"qv-grow", 4, -1};
  config.grow_by = 5;
  Decoy d(config);
  Sandbox sb;
  // The second report comes a second after the first; the holder has grown
  // by then.
  auto run = sb.start({"--watch", "1", "--count", "2", "-p", pid_text(d)});
  // The holder may grow only after its first row has arrived. Growing sooner could let the first
  // report count 9 already, and the second would then say "=" instead of +5.
  ASSERT_TRUE(run->collect_until([&] { return run->outcome().out.find("qv-grow") != std::string::npos; },
                                 milliseconds(30000)));
  d.grow();
  const Outcome o = run->finish(milliseconds(30000));
  EXPECT_EQ(0, o.code);
  const DecoyConfig grown{"qv-grow", 9, -1};
  EXPECT_EQ(table_of({row_of(d, config)}) + table_of({row_of(d, grown, "\xE2\x96\xB2 +5 since last check")}),
            o.out);
}

TEST(LeakWatch, SignalsEndItAtOnceWithWholeReports) {
  if (under_runner()) GTEST_SKIP() << "POSIX signals do not reach a Windows program as such";
  const DecoyConfig config{"qv-watched", 3, -1};
  Decoy d(config);
  for (int sig : {SIGINT, SIGTERM}) {
    Sandbox sb;
    auto run = sb.start({"--watch", "0.05", "-p", pid_text(d)});
    // The third header proves that the two reports before it are complete, so a repeated report
    // with "=" is in hand before the signal goes out. Without --count the signal is what has to
    // end the run.
    ASSERT_TRUE(run->collect_until([&] { return reports_of(run->outcome().out).size() >= 3; },
                                   milliseconds(30000)));
    kill(run->pid(), sig);
    ASSERT_TRUE(run->wait_exit(milliseconds(5000))) << "signal " << sig;
    const Outcome& o = run->outcome();
    EXPECT_EQ(0, o.code) << "signal " << sig;
    EXPECT_EQ("", o.err);
    const std::vector<std::string> reports = reports_of(o.out);
    EXPECT_EQ(table_of({row_of(d, config)}), reports[0]);
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_EQ(table_of({row_of(d, config, "=")}), reports[i]);
  }
}

// What the program writes to a terminal of its own, run to its end (at
// most `limit`), and its exit code.
Outcome run_on_terminal(const std::vector<std::string>& args, milliseconds limit) {
  std::vector<std::string> argv = {std::getenv("QUORVEL_BIN")};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // These pointers lead into the strings of argv, so argv must stay unchanged until execve. The
  // null added after the loop is the end mark that execve needs.
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  Outcome o;
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) return o;
  if (pid == 0) {
    char* env[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("HOME=/nonexistent"), nullptr};
    execve(cargv[0], cargv.data(), env);
    // Reached only if execve failed. _exit skips the test program's exit handlers and does not
    // flush the output buffers the child copied from it.
    _exit(127);
  }
  const auto end = std::chrono::steady_clock::now() + limit;
  char buf[4096];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p = {terminal, POLLIN, 0};
    // A timeout or an interrupted call goes round again, so the deadline is checked about every 50
    // ms even while the program is silent.
    if (poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = read(terminal, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the program has closed its side
    o.out.append(buf, static_cast<size_t>(n));
  }
  // The terminal reads as closed a moment before the program has ended
  // (a sanitizer's exit checks, for one): wait for the end up to the limit.
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
    usleep(10000);
  // The program is still running at the deadline. The blocking waitpid reaps it after SIGKILL so
  // that no zombie stays, and the code becomes -1 because it did not exit by itself.
  if (ended == 0) {
    kill(pid, SIGKILL);
    o.timed_out = true;
    waitpid(pid, &status, 0);
  }
  // Closed only after the wait: hanging up the terminal while the program runs would send it
  // SIGHUP and could change its exit code.
  close(terminal);
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

// On a terminal the second report is drawn over the first: back to its
// first line, clear to the end, nothing else (the terminal's modes stay).
// Each comes under a first line with the interval, the command and the time.
TEST(LeakWatch, OnATerminalEachReportReplacesTheLast) {
  if (under_runner()) GTEST_SKIP() << "a Windows console draws differently";
  const DecoyConfig config{"qv-tty", 2, -1};
  Decoy d(config);
  const Outcome o = run_on_terminal({"--watch", "0.1", "--count", "2", "-p", pid_text(d)}, milliseconds(30000));
  ASSERT_FALSE(o.timed_out);
  EXPECT_EQ(0, o.code);
  // The terminal turns every "\n" into "\r\n".
  const std::string first = "FIRST\n\n";
  const std::string want = first + table_of({row_of(d, config)}) + "\x1b[4A\r\x1b[J" + first +
                           table_of({row_of(d, config, "=")});
  std::string crlf;
  for (char c : want) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::regex first_line("Every 0\\.1s: quorvel --watch 0\\.1 --count 2 -p " + pid_text(d) + " +[^\r]+\\d{4}");
  EXPECT_EQ(crlf, std::regex_replace(o.out, first_line, "FIRST"));
}

TEST(LeakCheck, EveryStatusAndExitCode) {
  Decoy ok({"qv-ok", 50, 100}), warn({"qv-warn", 85, 100}), crit({"qv-crit", 97, 100}),
      none({"qv-nolimit", 3, 0});
  const struct {
    V args;
    std::string head;  // the line up to the system's figures
    std::string perf;  // its performance data up to the system's
    int code;
  } cases[] = {
      {{"-p", pid_text(ok)}, "QUORVEL OK - qv-ok (pid " + pid_text(ok) + ") at 50% of its descriptor limit (50 of 100)",
       "max_percent=50.00%;80;95;0;100 fds=50;;;0;100", 0},
      {{"-p", pid_text(ok) + "," + pid_text(warn)},
       "QUORVEL WARNING - qv-warn (pid " + pid_text(warn) + ") at 85% of its descriptor limit (85 of 100)",
       "max_percent=85.00%;80;95;0;100 fds=85;;;0;100", 1},
      {{"-c", "^qv-(ok|warn|crit)$", "-p", pid_text(ok) + "," + pid_text(warn) + "," + pid_text(crit) + "," + pid_text(none)},
       "QUORVEL CRITICAL - qv-crit (pid " + pid_text(crit) + ") at 97% of its descriptor limit (97 of 100)",
       "max_percent=97.00%;80;95;0;100 fds=97;;;0;100", 2},
      {{"-p", pid_text(ok), "--warn", "40", "--crit=60.5"},
       "QUORVEL WARNING - qv-ok (pid " + pid_text(ok) + ") at 50% of its descriptor limit (50 of 100)",
       "max_percent=50.00%;40;60.5;0;100 fds=50;;;0;100", 1},
      // A value at the threshold is not above it.
      {{"-p", pid_text(warn), "--crit", "85"},
       "QUORVEL WARNING - qv-warn (pid " + pid_text(warn) + ") at 85% of its descriptor limit (85 of 100)",
       "max_percent=85.00%;80;85;0;100 fds=85;;;0;100", 1},
      {{"-p", pid_text(warn), "--warn", "90:", "--crit", "@84:85"},
       "QUORVEL CRITICAL - qv-warn (pid " + pid_text(warn) + ") at 85% of its descriptor limit (85 of 100)",
       "max_percent=85.00%;90:;@84:85;0;100 fds=85;;;0;100", 2},
      {{"-p", pid_text(none)}, "QUORVEL OK - no selected process has a descriptor limit", "max_percent=0.00%;80;95;0;100",
       0},
  };
  for (const auto& c : cases) {
    V args = {"--check"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Sandbox sb;
    const Outcome o = sb.run(args);
    EXPECT_EQ(c.code, o.code) << c.head;
    EXPECT_EQ("", o.err);
    EXPECT_EQ(c.head + "; system at ", o.out.substr(0, c.head.size() + 12));
    const size_t bar = o.out.find(" | ");
    ASSERT_NE(std::string::npos, bar) << o.out;
    EXPECT_EQ(" | " + c.perf + " files=", o.out.substr(bar, c.perf.size() + 10));
    EXPECT_EQ(1u, split_lines(o.out).size()) << o.out;
  }
}

TEST(LeakOwners, NobodyCountsRootsHolderExactly) {
  if (under_runner()) GTEST_SKIP() << "no users to change to under Wine";
  const DecoyConfig config{"qv-roots", 11, 64};
  Decoy d(config);
  Sandbox sb;
  Outcome o = sb.run_as(kNobody, {"-p", pid_text(d)});
  EXPECT_EQ(0, o.code) << o.err;
  EXPECT_EQ(table_of({row_of(d, config)}), o.out);
  // The kernel tells everyone every process's count; processes without
  // descriptors that another user may not open (kernel threads) hold none
  // and are left out, never said to be unreadable.
  o = sb.run_as(kNobody, {"--logic", "run", "--verbose", "-p", pid_text(d)});
  EXPECT_EQ(table_of({row_of(d, config)}), o.out);
  const std::vector<std::string> err = split_lines(o.err);
  ASSERT_EQ(1u, err.size()) << o.err;
}

TEST(LeakGroups, SumsByCommandUserAndCgroup) {
  DecoyConfig one{"qv-grp", 4, -1}, two{"qv-grp", 6, -1}, other{"qv-grp2", 3, -1};
  other.uid = kNobody;
  Decoy a(one), b(two), c(other);
  // Our holders alone: another test run may hold the same names.
  const std::string ours = pid_text(a) + "," + pid_text(b) + "," + pid_text(c);
  Sandbox sb;
  Outcome o = sb.run({"--group-by", "comm", "-c", "^qv-grp", "-p", ours});
  EXPECT_EQ(0, o.code);
  EXPECT_EQ("COMMAND                         PROCS      FDs\n"
            "qv-grp                              2       10\n"
            "qv-grp2                             1        3\n",
            o.out);
  if (under_runner()) return;  // owners and cgroups: refused there
  o = sb.run({"--group-by=user", "-c", "^qv-grp", "-p", ours});
  EXPECT_EQ("USER                            PROCS      FDs\n"
            "root                                2       10\n"
            "nobody                              1        3\n",
            o.out);
  // The holders stay in the test's own cgroup, whatever the host's layout
  // (the layouts themselves: the fake process tables of the unit tests).
  o = sb.run({"--group-by", "cgroup", "-p", std::to_string(getpid())});
  const std::vector<std::string> own = split_lines(o.out);
  ASSERT_EQ(2u, own.size()) << o.out;
  const std::string path = own[1].substr(0, own[1].find(' '));
  ASSERT_NE("?", path);
  o = sb.run({"--group-by", "cgroup", "-c", "^qv-grp", "-p", ours});
  EXPECT_EQ(strf("%-30s %6s %8s\n%-30s %6d %8d\n", "CGROUP", "PROCS", "FDs", path.c_str(), 3, 13), o.out);
}

// What Windows cannot show is refused there, and works here; what only
// Windows has is refused here.
TEST(LeakPlatform, WhatWineCannotShowIsRefused) {
  Decoy d({"qv-plat", 2, -1});
  const struct {
    V args;
    const char* part;
  } cases[] = {{{"--types"}, "--types"},
               {{"--fds", pid_text(d)}, "--fds"},
               {{"-u", "root"}, "-u"},
               {{"--group-by", "user"}, "--group-by user"},
               {{"--group-by=cgroup"}, "--group-by cgroup"}};
  for (const auto& c : cases) {
    Sandbox sb;
    const Outcome o = sb.run(c.args);
    if (under_runner()) {
      EXPECT_EQ(2, o.code) << c.part;
      EXPECT_EQ("", o.out);
      EXPECT_EQ(strf("quorvel: error: %s is not available in this build: the platform does not show it\n", c.part),
                o.err);
    } else {
      EXPECT_EQ(0, o.code) << c.part << ": " << o.err;
      EXPECT_NE("", o.out);
    }
  }
  // And the other way round: the handle table and the GUI objects are
  // Windows' alone.
  const struct {
    V args;
    const char* refused;
  } windows_only[] = {{{"--handles", "-n", "1"}, "--handles"}, {{"-o", "+gdi,userobj", "-n", "1"}, "-o gdi"}};
  for (const auto& c : windows_only) {
    Sandbox sb;
    const Outcome o = sb.run(c.args);
    if (under_runner()) {
      EXPECT_EQ(0, o.code) << o.err;
      EXPECT_EQ(0u, o.out.rfind("PID    COMMAND ", 0)) << o.out;
      EXPECT_EQ(2u, split_lines(o.out).size()) << o.out;
    } else {
      EXPECT_EQ(2, o.code);
      EXPECT_EQ("", o.out);
      EXPECT_EQ(strf("quorvel: error: %s is not available in this build: the platform does not show it\n", c.refused),
                o.err);
    }
  }
  if (under_runner()) return;
  Sandbox sb;
  const Outcome o = sb.run({"-u", "root,qv-no-such-user"});
  EXPECT_EQ(2, o.code);
  EXPECT_EQ("", o.out);
  EXPECT_EQ("quorvel: error: unknown user 'qv-no-such-user'\n", o.err);
}

}  // namespace
}  // namespace cli
