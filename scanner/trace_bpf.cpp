#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "bpf_library.h"
#include "dw_library.h"
#include "fd_listing.h"
// The skeleton calls libbpf by name: these names are the loaded library's.
#define bpf_object__open_skeleton g_libbpf.bpf_object__open_skeleton
#define bpf_object__load_skeleton g_libbpf.bpf_object__load_skeleton
#define bpf_object__attach_skeleton g_libbpf.bpf_object__attach_skeleton
#define bpf_object__detach_skeleton g_libbpf.bpf_object__detach_skeleton
#define bpf_object__destroy_skeleton g_libbpf.bpf_object__destroy_skeleton
#include <fd_trace.skel.h>  // made by bpftool in the build tree
#include "fd_trace_event.h"
#include "trace.h"
#include "trace_report.h"
#include "trace_symbols.h"
#include "watch.h"

const char kTraceHelp[] =
    "  --trace PID            the code whose descriptors stay open; --for SECONDS\n"
    "                         (this build can trace, as root or with CAP_BPF and CAP_PERFMON)\n";

namespace {

using Clock = std::chrono::steady_clock;

// How long one wait for events may last: short, so a stop request or the
// end of "--for" is seen soon, and the kernel's buffer is drained often.
constexpr int kPollMs = 20;

Result refuse(const std::string& why) {
  Result r;
  r.err.push_back("quorvel: error: " + why);
  r.code = 2;
  return r;
}

// The effective capabilities, from the kernel's own word on this process.
bool may_trace() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return geteuid() == 0;
  char line[256];
  unsigned long long caps = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "CapEff: %llx", &caps) == 1) break;
  std::fclose(f);
  const auto has = [caps](int bit) { return (caps >> bit & 1) != 0; };
  return has(21) || (has(38) && has(39));  // CAP_SYS_ADMIN, or CAP_PERFMON with CAP_BPF
}

// libbpf's own chatter (the verifier's log) stays out of the report.
int quiet(enum libbpf_print_level, const char*, va_list) { return 0; }

// What is open, and where each descriptor opened during the trace came from.
struct OpenTable {
  struct Open {
    unsigned stack;  // into stacks
    bool cloexec;
  };
  std::unordered_map<int, Open> open;
  std::map<int, std::string> before;  // open when the trace began, with their kinds
  std::vector<std::vector<unsigned long long>> stacks;
  std::map<std::vector<unsigned long long>, unsigned> stack_ids;
  long long opened = 0, closed = 0;

  void close_fd(int fd) {
    if (open.erase(fd) || before.erase(fd)) ++closed;
  }
  void take(const fd_trace_event& e, size_t size, FrameNamer& names) {
    switch (e.type) {
      case FD_TRACE_OPENED: {
        if (size < sizeof e) return;
        close_fd(e.fd);  // a dup2 or dup3 onto a descriptor ends it
        std::vector<unsigned long long> stack = names.stack_of(e);
        const auto [it, added] = stack_ids.emplace(stack, static_cast<unsigned>(stacks.size()));
        if (added) stacks.push_back(std::move(stack));
        open[e.fd] = {it->second, e.flags != 0};
        ++opened;
        return;
      }
      case FD_TRACE_CLOSED:
        close_fd(e.fd);
        return;
      case FD_TRACE_CLOSED_RANGE: {
        // CLOSE_RANGE_CLOEXEC (4) only marks the range to close on exec.
        const bool mark = (e.flags & 4) != 0;
        for (auto it = open.begin(); it != open.end();) {
          const bool in = it->first >= e.fd && it->first <= e.fd2;
          if (in && mark) it->second.cloexec = true;
          if (in && !mark) {
            it = open.erase(it);
            ++closed;
          } else {
            ++it;
          }
        }
        if (mark) return;
        for (auto it = before.lower_bound(e.fd); it != before.end() && it->first <= e.fd2;) {
          it = before.erase(it);
          ++closed;
        }
        return;
      }
      case FD_TRACE_EXECED:
        for (auto it = open.begin(); it != open.end();) {
          if (it->second.cloexec) {
            it = open.erase(it);
            ++closed;
          } else {
            ++it;
          }
        }
        return;
    }
  }
};


// The process is there and has not ended: a zombie waiting for its parent
// holds no descriptors any more.
bool process_exists(const char* proc_root, int pid) {
  std::FILE* f = std::fopen(fmt("%s/%d/stat", proc_root, pid).c_str(), "r");
  if (!f) return false;
  char text[1024];
  const size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = '\0';
  const char* paren = std::strrchr(text, ')');
  return paren && paren[1] == ' ' && paren[2] != 'Z' && paren[2] != 'X';
}

// The two counters of fd_trace.bpf.c's "lost" map.
unsigned long long lost_events(const fd_trace* skel) {
  unsigned long long total = 0;
  for (unsigned key = 0; key < 2; ++key) {
    unsigned long long n = 0;
    if (g_libbpf.bpf_map__lookup_elem(skel->maps.lost, &key, sizeof key, &n, sizeof n, 0) == 0) total += n;
  }
  return total;
}

struct Tracer {
  const char* proc_root;
  int pid;
  OpenTable table;
  FrameNamer names;
  bool ended = false;

  TraceReport report(unsigned long long lost) {
    TraceReport r;
    r.pid = pid;
    r.opened = table.opened;
    r.closed = table.closed;
    r.lost = lost;
    r.ended = ended;
    const std::map<int, std::string> now = fd_keys_of(proc_root, pid);
    const auto kind_of = [&now](int fd, const std::string& fallback) {
      const auto it = now.find(fd);
      return it != now.end() ? it->second : fallback;
    };
    for (const auto& [fd, kind] : table.before) ++r.before[kind_of(fd, kind)];
    std::map<std::pair<unsigned, std::string>, int> counts;
    for (const auto& [fd, open] : table.open) ++counts[{open.stack, kind_of(fd, "other")}];
    if (!ended) names.refresh();
    for (const auto& [key, n] : counts) r.sites.push_back({n, key.second, names.name(table.stacks[key.first])});
    order_sites(r.sites);
    return r;
  }
};

int on_event(void* ctx, void* data, size_t size) {
  if (size < offsetof(fd_trace_event, ip)) return 0;
  auto* tracer = static_cast<Tracer*>(ctx);
  tracer->table.take(*static_cast<const fd_trace_event*>(data), size, tracer->names);
  return 0;
}

// The parser refused the formats that have no form for a trace.
std::string render(const ScanOptions& o, const TraceReport& r) { return output_format(o.format).trace(r); }

}  // namespace

Result trace_run(const ScanOptions& o, const char* proc_root) {
  const int pid = o.leak.trace_pid;
  if (!process_exists(proc_root, pid)) return refuse(fmt("--trace: no process %d", pid));
  if (!may_trace()) return refuse("--trace needs root, or the capabilities CAP_BPF and CAP_PERFMON");
  if (access("/sys/kernel/btf/vmlinux", R_OK) != 0)
    return refuse("--trace needs the kernel's type information, /sys/kernel/btf/vmlinux, which this kernel lacks");

  std::string error;
  if (!load_libbpf(error) || !load_libdw(error)) return refuse("--trace: " + error);
  g_libbpf.libbpf_set_print(quiet);
  fd_trace* skel = fd_trace__open();
  if (!skel) return refuse(fmt("--trace: the trace program cannot be opened: %s", std::strerror(errno)));
  skel->rodata->target_tgid = static_cast<unsigned>(pid);
  int err = fd_trace__load(skel);
  if (!err) err = fd_trace__attach(skel);
  if (err) {
    fd_trace__destroy(skel);
    return refuse(fmt("--trace: the kernel refused the trace program: %s", std::strerror(-err)));
  }
  // Attached first, listed then: a descriptor opened in between is seen
  // twice, and its event moves it from "before" to the traced ones.
  Tracer tracer{proc_root, pid, {}, FrameNamer(pid)};
  tracer.table.before = fd_keys_of(proc_root, pid);
  ring_buffer* events = g_libbpf.ring_buffer__new(g_libbpf.bpf_map__fd(skel->maps.events), on_event, &tracer, nullptr);
  if (!events) {
    fd_trace__destroy(skel);
    return refuse(fmt("--trace: the kernel's event buffer cannot be read: %s", std::strerror(errno)));
  }
  Result started;
  if (o.verbosity == 1)
    started.err.push_back(fmt("quorvel: tracing process %d (%zu descriptors open)", pid, tracer.table.before.size()));
  print_result(started);

  watch_begin();
  const Clock::time_point began = Clock::now();
  Clock::time_point next_report = began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.leak.watch));
  const auto until = began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.leak.trace_for));
  // At most a year of polls: the loop stays bounded.
  for (long i = 0; i < 365L * 24 * 3600 * 1000 / kPollMs; ++i) {
    // Events come without a wake-up until the buffer fills (see
    // fd_trace.bpf.c): the wait ends early only then, and whatever came
    // is taken after it either way.
    g_libbpf.ring_buffer__poll(events, kPollMs);
    g_libbpf.ring_buffer__consume(events);
    if (!watch_wait(0)) break;
    if (o.leak.trace_for > 0 && Clock::now() >= until) break;
    if (!process_exists(proc_root, pid)) {
      g_libbpf.ring_buffer__consume(events);
      tracer.ended = true;
      break;
    }
    if (o.leak.watch > 0 && Clock::now() >= next_report) {
      Result each;
      each.out = render(o, tracer.report(lost_events(skel)));
      print_result(each);
      next_report += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.leak.watch));
    }
  }
  watch_end();
  g_libbpf.ring_buffer__consume(events);
  if (tracer.ended) {
    // Its exit closed whatever it held.
    tracer.table.closed += static_cast<long long>(tracer.table.open.size() + tracer.table.before.size());
    tracer.table.open.clear();
    tracer.table.before.clear();
  }
  Result r;
  r.out = render(o, tracer.report(lost_events(skel)));
  g_libbpf.ring_buffer__free(events);
  fd_trace__destroy(skel);
  return r;
}
