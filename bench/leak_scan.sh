#!/usr/bin/env bash
# Times the scan that counts descriptors with one fstatat per process:
# quorvel against the C loops doing the least work (fstatat_loop, and
# fstat_loop, the open-and-fstat way), what the orders that read every
# process's limits or name cost (--sort percent, --check, --sort name), and
# the C floor of a scan split across threads (fstatat_loop -t 8), at two
# sizes of process table. One hyperfine run per size.
#
#   BUILD_DIR  build folder with quorvel and the bench targets (default build)
#   SIZES      processes of each load (default "3000 300")
#   FDS        descriptors per process (default 10)
#   RUNS       hyperfine runs per command (default 40), WARMUP (default 5)
#   OUT_DIR    results (default $BUILD_DIR/bench-results/leak)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
BUILD_DIR=${BUILD_DIR:-build}
SIZES=${SIZES:-"3000 300"}
FDS=${FDS:-10}
RUNS=${RUNS:-40}
WARMUP=${WARMUP:-5}
OUT_DIR=${OUT_DIR:-$BUILD_DIR/bench-results/leak}
Q=$BUILD_DIR/quorvel
B=$BUILD_DIR/bench

. "$ROOT/bench/load.sh"

command -v hyperfine >/dev/null || { echo "leak_scan.sh: hyperfine is missing" >&2; exit 1; }
cmake --build "$BUILD_DIR" --target quorvel fd_load fstat_loop fstatat_loop -j 4 >/dev/null
mkdir -p "$OUT_DIR"
{
  machine_lines
  echo "processes before the load: $(ls -d /proc/[0-9]* | wc -l)"
  echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
} | tee "$OUT_DIR/machine.txt"

for procs in $SIZES; do
  log=$OUT_DIR/load-$procs.log
  start_load "$B/fd_load" "$procs" "$FDS" "$log" || exit 1
  echo "=== $procs processes x $FDS descriptors; $(ls -d /proc/[0-9]* | wc -l) in /proc; load $(cut -d' ' -f1-3 /proc/loadavg)"
  hyperfine -N --warmup "$WARMUP" --runs "$RUNS" \
    --export-markdown "$OUT_DIR/scan-$procs.md" --export-json "$OUT_DIR/scan-$procs.json" \
    -n "quorvel -n 10" "$Q -n 10" \
    -n "fstatat_loop" "$B/fstatat_loop" \
    -n "fstat_loop" "$B/fstat_loop" \
    -n "quorvel -n 10 --sort percent" "$Q -n 10 --sort percent" \
    -n "quorvel -n 10 --sort name" "$Q -n 10 --sort name" \
    -n "quorvel --check" "$Q --check" -i \
    -n "fstatat_loop -t 8" "$B/fstatat_loop -t 8"
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$OUT_DIR/machine.txt"
  stop_load
done
echo "results in $OUT_DIR"
