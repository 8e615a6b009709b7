// "--trace": a process of our own (trace_target.c) opens, closes and keeps
// known descriptors from known functions while the program follows it; the
// report names exactly the functions that kept some, with their counts.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "harness.h"
#include "texts.h"

namespace cli {
namespace {

using Json = nlohmann::json;
using V = std::vector<std::string>;
using std::chrono::seconds;

// Why this machine cannot run a trace, or nothing.
std::string cannot_trace() {
  if (under_runner()) return "the Windows build cannot trace";
  if (!QUORVEL_TRACE_BUILT) return "this build was made without tracing (QUORVEL_TRACE)";
  if (geteuid() != 0) return "tracing needs root";
  struct stat st;
  if (stat("/sys/kernel/btf/vmlinux", &st) != 0) return "the kernel has no BTF (/sys/kernel/btf/vmlinux)";
  return "";
}

bool said(RunningProcess& p, bool err, const std::string& text) {
  return p.collect_until([&] { return (err ? p.outcome().err : p.outcome().out).find(text) != std::string::npos; },
                         seconds(30));
}

const Json* site_of(const Json& sites, const std::string& function, const std::string& kind) {
  for (const Json& s : sites)
    if (s["kind"] == kind && !s["frames"].empty() && s["frames"][0]["function"] == function) return &s;
  return nullptr;
}

// The target, waiting for its signal, and the trace attached to it with
// `args` after "--trace PID".
struct Traced {
  TempDir dir;
  Sandbox sb;
  std::unique_ptr<RunningProcess> target, trace;
};

void start_traced(Traced& t, const V& args) {
  write_file(t.dir / "held", "x");
  t.target = std::make_unique<RunningProcess>(V{QUORVEL_TRACE_TARGET, t.dir / "held"}, V{}, t.dir.path());
  ASSERT_TRUE(said(*t.target, false, "ready\n")) << t.target->outcome().err;
  V all = {"--logic", "run", "--verbose", "--trace", std::to_string(t.target->pid())};
  all.insert(all.end(), args.begin(), args.end());
  t.trace = t.sb.start(all);
  ASSERT_TRUE(said(*t.trace, true, "quorvel: tracing process ")) << t.trace->outcome().err;
}

// Has the target do its calls, and waits until it has.
void run_target(Traced& t) {
  ASSERT_EQ(0, kill(t.target->pid(), SIGUSR1));
  ASSERT_TRUE(said(*t.target, false, "done\n"));
}

TEST(Trace, NamesExactlyTheCallSitesWhoseDescriptorsStayOpen) {
  if (const std::string why = cannot_trace(); !why.empty()) GTEST_SKIP() << why;
  Traced t;
  ASSERT_NO_FATAL_FAILURE(start_traced(t, {"--format", "json"}));
  ASSERT_NO_FATAL_FAILURE(run_target(t));
  ASSERT_EQ(0, kill(t.trace->pid(), SIGINT));
  const Outcome o = t.trace->finish(seconds(30));
  ASSERT_EQ(0, o.code) << o.err;
  const Json r = Json::parse(o.out, nullptr, false);
  ASSERT_FALSE(r.is_discarded()) << o.out;

  // 37 kept, one of them then replaced by dup2; of 6 sockets and 3 pipes
  // half closed; the 100 opened and closed, and the child's exec, leave
  // nothing.
  const Json& sites = r["sites"];
  EXPECT_EQ(4u, sites.size()) << sites.dump(1);
  const struct {
    const char* function;
    const char* kind;
    int count;
  } expected[] = {{"leak_here", "file", 36}, {"sockets_and_pipes", "unix", 3},
                  {"sockets_and_pipes", "pipe", 3}, {"dup_over", "unix", 1}};
  for (const auto& e : expected) {
    const Json* s = site_of(sites, e.function, e.kind);
    ASSERT_TRUE(s) << e.function << " " << e.kind << "\n" << sites.dump(1);
    EXPECT_EQ(e.count, (*s)["count"]) << e.function;
    const Json& frames = (*s)["frames"];
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ("trace_target.c", frames[0]["file"]);
    EXPECT_GT(frames[0]["line"].get<int>(), 0);
    EXPECT_EQ("worker", frames[1]["function"]);
    EXPECT_EQ("main", frames.back()["function"]);
  }
  // Standard input (/dev/null) and the two pipes the test reads, and the
  // five files it held from its start.
  EXPECT_EQ(Json::parse(R"({"device": 1, "file": 5, "pipe": 2})"), r["before"]);
  EXPECT_EQ(37 + 100 + 6 + 6 + 1, r["opened"]);
  EXPECT_EQ(100 + 3 + 3 + 1, r["closed"]);
  EXPECT_EQ(0, r["lost"]);
  EXPECT_EQ(false, r["ended"]);
}

// With --watch the table comes as the trace goes, each with its counts.
TEST(Trace, WatchReportsWhatIsOpenSoFar) {
  if (const std::string why = cannot_trace(); !why.empty()) GTEST_SKIP() << why;
  Traced t;
  ASSERT_NO_FATAL_FAILURE(start_traced(t, {"--watch", "0.2"}));
  ASSERT_NO_FATAL_FAILURE(run_target(t));
  const std::string counts = "150 opened, 107 closed during the trace\n";
  ASSERT_TRUE(said(*t.trace, false, counts)) << t.trace->outcome().out;
  ASSERT_EQ(0, kill(t.trace->pid(), SIGINT));
  const Outcome o = t.trace->finish(seconds(30));
  EXPECT_EQ(0, o.code);
  // A report while it went on, and the last one when it ended.
  const size_t last = o.out.rfind(counts);
  EXPECT_EQ(o.out.size() - counts.size(), last);
  EXPECT_NE(std::string::npos, o.out.rfind("closed during the trace\n", last - 1)) << o.out;
  EXPECT_NE(std::string::npos, o.out.find("36 open   file      leak_here (trace_target.c:"));
}

// A process that ends ends the trace, all it held closed.
TEST(Trace, EndsWithTheProcess) {
  if (const std::string why = cannot_trace(); !why.empty()) GTEST_SKIP() << why;
  Traced t;
  ASSERT_NO_FATAL_FAILURE(start_traced(t, {"--for", "60"}));
  const pid_t pid = t.target->pid();
  ASSERT_EQ(0, kill(pid, SIGKILL));
  t.target->finish(seconds(10));
  const Outcome o = t.trace->finish(seconds(30));
  EXPECT_EQ(0, o.code) << o.err;
  EXPECT_EQ(strf("before the trace: none\nprocess %d ended during the trace\n0 opened, 8 closed during the trace\n", pid),
            o.out);
}

TEST(Trace, RefusesWhatItCannotDo) {
  const std::string self = std::to_string(getpid());
  const std::string unable = "quorvel: error: --trace is not available in this build: it was built without tracing\n";
  const bool can = build_can_trace();
  const struct {
    V args;
    std::string err;
  } cases[] = {
      {{"--trace", "12x"}, "quorvel: error: invalid --trace '12x' (want a process id)\n"},
      {{"--for", "3"}, "quorvel: error: --for needs --trace\n"},
      {{"--trace", self, "--for", "0"}, "quorvel: error: invalid --for '0' (want seconds > 0)\n"},
      {{"--trace", self, "--types"},
       "quorvel: error: --trace cannot go with --check, --fds, --deleted, --group-by, --types, -o, -p, -u, -c or "
       "--cmdline\n"},
      {{"--trace", self, "--format", "prom"}, "quorvel: error: --trace has no prom form\n"},
      {{"--trace", "999999999"}, can ? "quorvel: error: --trace: no process 999999999\n" : unable},
  };
  for (const auto& c : cases) {
    Sandbox sb;
    const Outcome o = sb.run(c.args);
    EXPECT_EQ(2, o.code) << c.args[0] << " " << o.err;
    EXPECT_EQ("", o.out);
    EXPECT_EQ(c.err, o.err);
  }
  if (!can || geteuid() != 0) return;
  // Another user, without the capabilities, is told what is missing.
  Sandbox sb;
  const Outcome o = sb.run_as(65534, {"--trace", self});
  EXPECT_EQ(2, o.code);
  EXPECT_EQ("quorvel: error: --trace needs root, or the capabilities CAP_BPF and CAP_PERFMON\n", o.err);
}

}  // namespace
}  // namespace cli
