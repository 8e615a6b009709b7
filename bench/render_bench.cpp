// The renderers alone, on a made-up scan: what each format costs beyond the
// scan, which is the same for all of them. Run by hand:
//   cmake --build build --target render_bench && build/bench/render_bench
#include <benchmark/benchmark.h>

#include <cstdio>

#include "proc_table.h"
#include "render_json.h"
#include "render_prom.h"
#include "render_table.h"

namespace {

// `n` ranked rows with names as processes have them, a few not ASCII, with
// limits and previous counts.
Scan made_up_scan(int n) {
  static const char* const kNames[] = {"postgres", "java", "nginx: worker", "kworker/3:1-events",
                                       "caf\xC3\xA9-daemon", "bad\xFFname"};
  Scan s;
  s.time = "2024-01-31T08:05:09Z";
  s.files_allocated = 2848;
  s.files_max = 9223372036854775807LL;
  for (int i = 0; i < n; ++i) {
    Proc p;
    p.pid = 1000 + i;
    std::snprintf(p.comm, sizeof p.comm, "%s", kNames[i % 6]);
    p.fds = n - i;
    p.limit = i % 7 ? 1024 : 0;
    p.hard_limit = i % 7 ? 524288 : 0;
    p.prev = i % 3 ? n - i - 1 : -1;
    s.rows.push_back(p);
  }
  return s;
}

template <typename Render>
void run(benchmark::State& state, Render render) {
  const Scan s = made_up_scan(static_cast<int>(state.range(0)));
  const int shown = static_cast<int>(s.rows.size());
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out = render(s, shown);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * shown);
}

void BM_Table(benchmark::State& state) {
  run(state, [](const Scan& s, int shown) { return render_table(s.rows, shown, true); });
}
void BM_Json(benchmark::State& state) {
  run(state, [](const Scan& s, int shown) { return render_json(s, shown, true); });
}
void BM_Ndjson(benchmark::State& state) {
  run(state, [](const Scan& s, int shown) { return render_ndjson(s, shown, true); });
}
void BM_Prom(benchmark::State& state) {
  run(state, [](const Scan& s, int shown) { return render_prom(s, shown); });
}

}  // namespace

BENCHMARK(BM_Table)->Arg(2000)->Arg(100000);
BENCHMARK(BM_Json)->Arg(2000)->Arg(100000);
BENCHMARK(BM_Ndjson)->Arg(2000)->Arg(100000);
BENCHMARK(BM_Prom)->Arg(2000)->Arg(100000);
BENCHMARK_MAIN();
