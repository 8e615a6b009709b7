#!/usr/bin/env bash
# Runs every harness of a fuzzing build for a bounded time: first over the
# seed corpus and the regression inputs of the tree (any crash among them
# fails at once), then on new inputs until SECONDS seconds are up.
#   tests/fuzz/run.sh [BUILD_DIR [SECONDS]]      defaults: build-fuzz 30
# New corpus entries go to BUILD_DIR/fuzz-corpus/, crashes to
# BUILD_DIR/fuzz-artifacts/; the tree is never written.
set -euo pipefail
cd "$(dirname "$0")/../.."
# Absolute paths: the command-line harness works in a folder of its own.
build="$(cd "${1:-build-fuzz}" && pwd)"
seconds="${2:-30}"
tree="$PWD/tests/fuzz"
harnesses=(fuzz_command_line fuzz_trend_cache fuzz_csv_header fuzz_proc_files fuzz_png fuzz_comm_pattern)

mkdir -p "$build/fuzz-artifacts"
for h in "${harnesses[@]}"; do
  corpus="$build/fuzz-corpus/$h"
  mkdir -p "$corpus"
  inputs=("$corpus" "$tree/corpus/$h")
  [ -d "$tree/regressions/$h" ] && inputs+=("$tree/regressions/$h")
  echo "== $h: ${seconds}s"
  # -close_fd_mask=3: the program's own output stays out of the log (the
  # fuzzer's reports still come through); -timeout: an input that runs for
  # seconds is a hang.
  if ! timeout $((seconds + 120)) "$build/$h" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=4096 -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-artifacts/$h-" "${inputs[@]}" >"$build/fuzz-$h.log" 2>&1; then
    tail -n 60 "$build/fuzz-$h.log"
    echo "$h failed; the input is in $build/fuzz-artifacts/" >&2
    exit 1
  fi
  grep -E "^stat::number_of_executed_units|^Done" "$build/fuzz-$h.log" || true
done
