#!/usr/bin/env bash
# Times what the owner of every process costs: quorvel's plain scan against
# "-u" and "--group-by user" (one fstatat more per process, of PID itself),
# and the C floors of the two ways to learn an owner, owner_loop by the
# directory's owner and by reading PID/status. One hyperfine run per size.
#
#   BUILD_DIR  build folder with quorvel and the bench targets (default build)
#   SIZES      processes of each load (default "3000 300")
#   FDS        descriptors per process (default 10)
#   RUNS       hyperfine runs per command (default 40), WARMUP (default 5)
#   OUT_DIR    results (default $BUILD_DIR/bench-results/owners)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
BUILD_DIR=${BUILD_DIR:-build}
SIZES=${SIZES:-"3000 300"}
FDS=${FDS:-10}
RUNS=${RUNS:-40}
WARMUP=${WARMUP:-5}
OUT_DIR=${OUT_DIR:-$BUILD_DIR/bench-results/owners}
Q=$BUILD_DIR/quorvel
B=$BUILD_DIR/bench

. "$ROOT/bench/load.sh"

command -v hyperfine >/dev/null || { echo "owners.sh: hyperfine is missing" >&2; exit 1; }
cmake --build "$BUILD_DIR" --target quorvel fd_load owner_loop -j 4 >/dev/null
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
    --export-markdown "$OUT_DIR/owners-$procs.md" --export-json "$OUT_DIR/owners-$procs.json" \
    -n "quorvel -n 10" "$Q -n 10" \
    -n "quorvel -n 10 -u root" "$Q -n 10 -u root" \
    -n "quorvel --group-by user" "$Q --group-by user" \
    -n "owner_loop -m none" "$B/owner_loop -m none" \
    -n "owner_loop -m stat" "$B/owner_loop -m stat" \
    -n "owner_loop -m status" "$B/owner_loop -m status"
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$OUT_DIR/machine.txt"
  stop_load
done
echo "results in $OUT_DIR"
