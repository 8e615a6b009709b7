// The "-c" matcher against the C library's regexec on the same patterns and
// names: what a match costs per process, the automaton as a ratio of the
// matcher the native build used before. Run by hand:
//   cmake --build build --target pattern_bench && build/bench/pattern_bench
#include <benchmark/benchmark.h>
#include <regex.h>

#include "comm_pattern.h"

namespace {

const char* const kPatterns[] = {"postgres", "^qv-(alpha|gamma)$", "[[:digit:]]{2,4}$",
                                 "\\<w\\w*d\\>", "^(.*)*x$"};
// Names as processes have them: at most 15 bytes.
const char* const kNames[] = {"postgres", "kworker/3:1-ev", "systemd-journal", "qv-gamma", "nginx: worker"};

void Automaton(benchmark::State& state) {
  CommPattern p;
  p.compile(kPatterns[state.range(0)]);
  for (auto _ : state)
    for (const char* name : kNames) benchmark::DoNotOptimize(p.matches(name));
  state.SetLabel(kPatterns[state.range(0)]);
}

void CLibrary(benchmark::State& state) {
  regex_t re;
  regcomp(&re, kPatterns[state.range(0)], REG_EXTENDED | REG_NOSUB);
  for (auto _ : state)
    for (const char* name : kNames) benchmark::DoNotOptimize(regexec(&re, name, 0, nullptr, 0));
  regfree(&re);
  state.SetLabel(kPatterns[state.range(0)]);
}

void Compile(benchmark::State& state) {
  for (auto _ : state) {
    CommPattern p;
    benchmark::DoNotOptimize(p.compile(kPatterns[state.range(0)]));
  }
  state.SetLabel(kPatterns[state.range(0)]);
}

BENCHMARK(Automaton)->DenseRange(0, 4);
BENCHMARK(CLibrary)->DenseRange(0, 4);
BENCHMARK(Compile)->DenseRange(0, 4);

}  // namespace

BENCHMARK_MAIN();
