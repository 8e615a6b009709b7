// The answers at the edges: the owner of a process that is not dumpable,
// the check's verdict on a command line it cannot use, lists given more
// than once, and what a scan says when the process table hides processes
// or is no process table at all (in mount namespaces of the test's own).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "texts.h"

namespace cli {
namespace {

using V = std::vector<std::string>;
using Dumpable = DecoyConfig::Dumpable;

constexpr int kNobody = 65534;

std::string pid_text(const Decoy& d) { return std::to_string(d.pid()); }

std::string row_of(const Decoy& d, const DecoyConfig& c) {
  return row_line(d.pid(), c.comm, c.fds, decoy_soft_limit(c)) + "\n";
}

DecoyConfig as_nobody(const char* comm, int fds, Dumpable dumpable) {
  DecoyConfig c{comm, fds, 100};
  c.uid = kNobody;
  c.dumpable = dumpable;
  return c;
}

// A daemon that dropped root for its service user, and one that made itself
// undumpable: the kernel gives root their /proc files, but they are nobody's.
TEST(Owners, ProcessesThatAreNotDumpableCountUnderTheirUser) {
  if (under_runner()) GTEST_SKIP() << "owners are refused under Wine";
  if (geteuid() != 0) GTEST_SKIP() << "only root can start processes of another user";
  const DecoyConfig dropped = as_nobody("qv-dropped", 5, Dumpable::kDroppedRoot),
                    refuses = as_nobody("qv-refuses", 4, Dumpable::kRefuses);
  Decoy a(dropped), b(refuses);
  for (const Decoy* d : {&a, &b}) {
    struct stat st;
    ASSERT_EQ(0, stat(("/proc/" + pid_text(*d) + "/fd").c_str(), &st));
    ASSERT_EQ(0u, st.st_uid) << "the holder is dumpable: the test would not show the fault";
  }
  const std::string both = pid_text(a) + "," + pid_text(b);
  const struct {
    V args;
    std::string out;
  } cases[] = {
      {{"-u", "nobody", "-p", both}, kTableHeader + row_of(a, dropped) + row_of(b, refuses)},
      {{"-u", "root", "-p", both}, kTableHeader},
      {{"--group-by", "user", "-p", both},
       strf("%-30s %6s %8s\n%-30s %6d %8d\n", "USER", "PROCS", "FDs", "nobody", 2, 9)},
  };
  for (const auto& c : cases) {
    Sandbox sb;
    const Outcome o = sb.run(c.args);
    EXPECT_EQ(0, o.code) << c.args[0];
    EXPECT_EQ(c.out, o.out) << c.args[0];
    EXPECT_EQ("", o.err) << c.args[0];
  }
}

// util-linux's habit: "-p A -p B" is "-p A,B"; two expressions for one
// name would need a rule to join them, so "-c" is taken once only.
TEST(ListOptions, RepeatedListsAddUp) {
  const DecoyConfig one{"qv-list-a", 3, 100}, two{"qv-list-b", 2, 100};
  Decoy a(one), b(two);
  Sandbox sb;
  Outcome o = sb.run({"-p", pid_text(a), "-p", pid_text(b)});
  EXPECT_EQ(0, o.code);
  EXPECT_EQ(kTableHeader + row_of(a, one) + row_of(b, two), o.out);
  if (!under_runner()) {
    o = sb.run({"-u", "nobody", "-u", "root", "-p", pid_text(a)});
    EXPECT_EQ(kTableHeader + row_of(a, one), o.out) << o.err;
  }
  o = sb.run({"-c", "a$", "-c", "b$"});
  EXPECT_EQ(2, o.code);
  EXPECT_EQ("", o.out);
  EXPECT_EQ("quorvel: error: -c can be given only once (join the expressions with |)\n", o.err);
}

// Exit 2 is CRITICAL to every monitor: a check it cannot run is UNKNOWN,
// with the reason on standard output and the error where it always is.
TEST(CheckArguments, EveryArgumentErrorIsUnknown) {
  const std::string scanner = "quorvel: error: ";
  const struct {
    V args;
    std::string reason;
    std::string err;  // "" : the scanner's error line of the reason
    bool needs_owners;
  } cases[] = {
      {{"-u", "qv-no-such-user"}, "unknown user 'qv-no-such-user'", "", true},
      {{"-c", "("}, "invalid expression '(' for -c", "", false},
      {{"--sort", "nope"}, "unknown sort key 'nope' (want fds, percent, pid or name)", "", false},
      {{"-p", "1,x"}, "invalid PID list '1,x' (want PID[,PID...])", "", false},
      {{"-c", "a", "-c", "b"}, "-c can be given only once (join the expressions with |)", "", false},
      {{"--group-by", "user"}, "--check cannot go with --watch, --group-by or --types", "", false},
      // The common options' parser, before the scanner: its usage follows.
      {{"--bogus"}, "unknown option --bogus", "error: unknown option --bogus\n" + kUsage, false},
      {{"--geometry", "1x1"}, "invalid --geometry '1x1' (want WxH, 200x150..7680x4320)",
       "error: invalid --geometry '1x1' (want WxH, 200x150..7680x4320)\n" + kUsage, false},
      // Past "--logic run" the scanner's own words.
      {{"--logic", "run", "--bogus"}, "unknown option --bogus", "quorvel: unknown option --bogus\n", false},
  };
  for (const auto& c : cases) {
    if (c.needs_owners && under_runner()) continue;
    V args = c.args;
    // "--check" before or after the fault: the verdict is the same.
    for (bool first : {true, false}) {
      V with = args;
      const auto at = with[0] == "--logic" ? with.begin() + 2 : with.begin();
      if (first)
        with.insert(at, "--check");
      else
        with.push_back("--check");
      Sandbox sb;
      const Outcome o = sb.run(with);
      EXPECT_EQ(3, o.code) << c.reason;
      EXPECT_EQ("QUORVEL UNKNOWN - " + c.reason + "\n", o.out);
      EXPECT_EQ(c.err.empty() ? scanner + c.reason + "\n" : c.err, o.err);
    }
  }
}

// The program run in a mount namespace of its own after `mount` there, as
// `uid` (-1: root), from a copy that user can reach wherever the checkout is.
class Namespaced {
 public:
  // Empty when the machine allows the namespace and the mount; else why not.
  std::string unavailable(const std::string& mount) const {
    if (under_runner()) return "a mount namespace around Wine shows nothing new";
    if (geteuid() != 0) return "mount namespaces and mounts need root";
    const Outcome o = run(mount, -1, {"--version"});
    if (o.code != 0) return "no mount namespace with '" + mount + "' here: " + o.err;
    return "";
  }

  Outcome run(const std::string& mount, int uid, const V& args) const {
    const std::string become =
        uid < 0 ? "" : strf("setpriv --reuid=%d --regid=%d --clear-groups ", uid, uid);
    Sandbox sb;
    return sb.run_wrapped({"unshare", "--mount", "--propagation", "private", "sh", "-c",
                           mount + " || exit 99; exec " + become + "\"$@\"", "sh"},
                          uid, args);
  }
};

// tmpfs over /proc, or an empty folder bound there: no process table, not
// an empty one.
TEST(NoProcessTable, AnotherFileSystemAtProcIsNoTable) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the leak sanitizer of the program itself needs /proc";
#endif
  Namespaced ns;
  const std::string tmpfs = "mount -t tmpfs qv-no-proc /proc";
  if (std::string why = ns.unavailable(tmpfs); !why.empty()) GTEST_SKIP() << why;
  TempDir empty;
  for (const std::string& mount : {tmpfs, "mount --bind " + empty.path() + " /proc"}) {
    Outcome o = ns.run(mount, -1, {"-n", "3"});
    EXPECT_EQ(1, o.code) << mount;
    EXPECT_EQ("", o.out) << mount;
    EXPECT_EQ("quorvel: /proc: not the process file system\n", o.err) << mount;
    o = ns.run(mount, -1, {"--check"});
    EXPECT_EQ(3, o.code) << mount;
    EXPECT_EQ("QUORVEL UNKNOWN - /proc: not the process file system\n", o.out) << mount;
  }
}

// With hidepid=2 another user's processes are not in the table at all, with
// hidepid=1 they are but cannot be read: the check says so where that
// touches what it was asked about, the verbose line always, and both judge
// what they can.
TEST(HiddenProcesses, CheckAndVerboseSayWhatTheyCouldNotSee) {
  Namespaced ns;
  const std::string invisible = "mount -t proc -o hidepid=2 qv-proc /proc",
                    noaccess = "mount -t proc -o hidepid=1 qv-proc /proc";
  if (std::string why = ns.unavailable(invisible); !why.empty()) GTEST_SKIP() << why;
  const DecoyConfig roots{"qv-hid-root", 7, 100};
  DecoyConfig mine{"qv-hid-own", 90, 100};
  mine.uid = kNobody;
  Decoy r(roots), m(mine);
  const std::string hides = ", the process table hides other users' processes";
  const std::string seen = strf("QUORVEL WARNING - qv-hid-own (pid %d) at 90%% of its descriptor limit (90 of 100); system at ",
                                m.pid());
  const std::string both = pid_text(r) + "," + pid_text(m);
  const std::string table = kTableHeader + row_of(m, mine) + "       ^ WARNING: qv-hid-own at 90% of FD limit\n";
  const struct {
    std::string mount;
    V args;
    std::string out_head;  // the line up to the system's figures, or whole
    std::string out_tail;  // from the notes on
    std::string err;
    int code;
  } cases[] = {
      {invisible, {"--check", "-p", "1"}, "QUORVEL UNKNOWN - no selected process is readable" + hides + "\n", "", "", 3},
      {invisible, {"--check", "-p", both}, seen, hides + " | max_percent=90.00%;80;95;0;100 fds=90;;;0;100 files=", "", 1},
      // Nothing that the table hides could be among those asked for.
      {invisible, {"--check", "-p", pid_text(m)}, seen, " file handles | max_percent=90.00%", "", 1},
      {invisible, {"--check", "-u", "nobody", "-p", both}, seen, " file handles | max_percent=90.00%", "", 1},
      {noaccess, {"--check", "-p", pid_text(r)},
       "QUORVEL UNKNOWN - no selected process is readable, 1 processes not readable\n", "", "", 3},
      // Listed but unreadable: counted, so nothing asked for is hidden.
      {noaccess, {"--check", "-p", both}, seen, " file handles, 1 processes not readable | max_percent=90.00%", "", 1},
      {invisible, {"--verbose", "-p", both}, table, "",
       "quorvel: 0 processes unreadable (their descriptors are not counted); the process table hides other users' "
       "processes\n",
       0},
      {noaccess, {"--verbose", "-p", both}, table, "", "", 0},
  };
  for (const auto& c : cases) {
    const Outcome o = ns.run(c.mount, kNobody, c.args);
    const std::string label = c.mount + " " + c.args[1] + " " + c.args.back();
    EXPECT_EQ(c.code, o.code) << label << "\n" << o.out << o.err;
    if (c.out_tail.empty()) {
      EXPECT_EQ(c.out_head, o.out) << label;
    } else {
      EXPECT_EQ(c.out_head, o.out.substr(0, c.out_head.size())) << label;
      EXPECT_NE(std::string::npos, o.out.find(c.out_tail)) << label << "\n" << o.out;
      if (c.mount == noaccess) {
        EXPECT_NE(std::string::npos, o.out.find(" unreadable=1")) << o.out;
      }
    }
    if (c.args[0] == "--verbose" && c.mount == noaccess) {
      // Every root process is unreadable there, ours among them: at least one.
      EXPECT_EQ(0u, o.err.find("quorvel: ")) << o.err;
      EXPECT_NE(std::string::npos, o.err.find(" processes unreadable (their descriptors are not counted); the "
                                              "process table hides other users' processes\n"))
          << o.err;
    } else {
      EXPECT_EQ(c.err, o.err) << label;
    }
  }
  // Root may trace every process: nothing is hidden from it.
  const Outcome o = ns.run(invisible, -1, {"--check", "-p", both});
  EXPECT_EQ(1, o.code) << o.out;
  EXPECT_EQ(std::string::npos, o.out.find("hides")) << o.out;
  EXPECT_EQ(0u, o.out.find(seen)) << o.out;
}

}  // namespace
}  // namespace cli
