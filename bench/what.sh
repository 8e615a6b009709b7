#!/usr/bin/env bash
# Times what the descriptors are against the peers that tell it: --types
# over 10 processes of 1,000 loopback TCP sockets against `lsof -i -n -P`
# and against the plain count (-n 10); --fds PID on one of them against
# `ls -l /proc/PID/fd`; --deleted over the whole machine against
# `lsof -n +L1`. One hyperfine run.
#
#   BUILD_DIR  build folder with quorvel and fd_load (default build)
#   RUNS       hyperfine runs per command (default 20), WARMUP (default 3)
#   OUT_DIR    results (default $BUILD_DIR/bench-results/what)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${RUNS:-20}
WARMUP=${WARMUP:-3}
OUT_DIR=${OUT_DIR:-$BUILD_DIR/bench-results/what}
Q=$BUILD_DIR/quorvel

. "$ROOT/bench/load.sh"

for tool in hyperfine lsof; do
  command -v "$tool" >/dev/null || { echo "what.sh: $tool is missing" >&2; exit 1; }
done
cmake --build "$BUILD_DIR" --target quorvel fd_load -j 4 >/dev/null
mkdir -p "$OUT_DIR"
log=$OUT_DIR/load.log
start_load "$BUILD_DIR/bench/fd_load" 10 1000 "$log" -s || exit 1
holders=$(pgrep -d, -P "$LOAD_PID")
one=${holders%%,*}
{
  echo "cpu: $(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "cores: $(nproc)"
  echo "kernel: $(uname -r)"
  echo "processes: $(ls -d /proc/[0-9]* | wc -l)"
  echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "TCP sockets on the machine: $(($(wc -l </proc/net/tcp) - 1))"
} | tee "$OUT_DIR/machine.txt"
hyperfine -N -i --warmup "$WARMUP" --runs "$RUNS" \
  --export-markdown "$OUT_DIR/what.md" --export-json "$OUT_DIR/what.json" \
  -n "quorvel -n 10" "$Q -n 10 -p $holders" \
  -n "quorvel --types -n 10" "$Q --types -n 10 -p $holders" \
  -n "lsof -i -n -P" "lsof -i -n -P" \
  -n "quorvel --fds PID" "$Q --fds $one" \
  -n "ls -l /proc/PID/fd" "ls -l /proc/$one/fd" \
  -n "quorvel --deleted" "$Q --deleted" \
  -n "lsof -n +L1" "lsof -n +L1"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$OUT_DIR/machine.txt"
echo "results in $OUT_DIR"
