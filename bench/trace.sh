#!/usr/bin/env bash
# What "--trace" costs the process it follows: a million opens and closes
# (bench/open_close.c) timed by the process itself, alone and while quorvel
# traces it, ROUNDS times each, interleaved; the medians and their ratio.
#   sudo bench/trace.sh    (BUILD_DIR=build ROUNDS=5 N=1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
rounds=${ROUNDS:-5}
n=${N:-1000000}
cmake --build "$build" -j --target quorvel open_close >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

traced_run() {
  mkfifo "$work/ready"
  "$build/bench/open_close" "$n" --wait >"$work/ready" &
  local target=$!
  exec 3<"$work/ready"
  read -r _ <&3
  "$build/quorvel" --logic run --verbose --trace "$target" --for 600 >"$work/report" 2>"$work/said" &
  local tracer=$!
  for _ in $(seq 300); do grep -q "tracing process" "$work/said" && break; sleep 0.05; done
  kill -USR1 "$target"
  read -r seconds <&3
  wait "$target"
  exec 3<&-
  kill -INT "$tracer"
  wait "$tracer"
  rm -f "$work/ready"
  tail -n 1 "$work/report" >&2
  echo "$seconds"
}

plain=() traced=()
for _ in $(seq "$rounds"); do
  plain+=("$("$build/bench/open_close" "$n")")
  traced+=("$(traced_run)")
done
python3 - "${plain[*]}" "${traced[*]}" <<'PY'
import statistics, sys
plain = [float(x) for x in sys.argv[1].split()]
traced = [float(x) for x in sys.argv[2].split()]
p, t = statistics.median(plain), statistics.median(traced)
print(f"alone   median {p:.3f} s  {plain}")
print(f"traced  median {t:.3f} s  {traced}")
print(f"ratio   {t / p:.2f}x")
PY
uptime
