#!/usr/bin/env bash
# Times the reports for scripts and monitoring against the table, in one
# hyperfine run on one load: PROCS processes of bench's fd_load holding FDS
# descriptors each, every process a row (-n 100000). Results (markdown and
# json, machine and load average) go to OUT_DIR; see bench/README.md.
#
# Settings, all through the environment:
#   BUILD_DIR   build folder with the program   (default build)
#   QUORVEL     the program to time              (default $BUILD_DIR/quorvel)
#   OUT_DIR     where the results go             (default $BUILD_DIR/bench-results)
#   PROCS FDS   the load                         (default 2000 and 10)
#   RUNS WARMUP hyperfine runs and warm-up runs  (default 40 and 5)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
BUILD_DIR=${BUILD_DIR:-build}
QUORVEL=${QUORVEL:-$BUILD_DIR/quorvel}
OUT_DIR=${OUT_DIR:-$BUILD_DIR/bench-results}
PROCS=${PROCS:-2000}
FDS=${FDS:-10}
RUNS=${RUNS:-40}
WARMUP=${WARMUP:-5}

die() { echo "formats.sh: $*" >&2; exit 1; }
command -v hyperfine >/dev/null || die "hyperfine is missing (apt-get install hyperfine)"
[ -x "$QUORVEL" ] || die "no program at $QUORVEL (cmake --build $BUILD_DIR)"
cmake --build "$BUILD_DIR" --target fd_load -j 2 >/dev/null
mkdir -p "$OUT_DIR"

# The load leads a group of its own and ends with this script: through the
# trap, or by itself (it follows its parent and has a time-out).
LOAD_PID=""
stop_load() {
  [ -n "$LOAD_PID" ] || return 0
  kill -TERM -- "-$LOAD_PID" 2>/dev/null || true
  wait "$LOAD_PID" 2>/dev/null || true
  LOAD_PID=""
}
trap stop_load EXIT
trap 'stop_load; trap - EXIT; exit 130' INT TERM HUP

log=$OUT_DIR/formats-load.log
setsid "$BUILD_DIR/bench/fd_load" -p "$PROCS" -f "$FDS" -t 600 >"$log" 2>&1 &
LOAD_PID=$!
for _ in $(seq 600); do  # at most a minute
  grep -q '^ready' "$log" && break
  sleep 0.1
done
grep -q '^ready' "$log" || die "fd_load not ready after a minute: $(cat "$log")"

rows=$("$QUORVEL" --format ndjson -n 100000 | wc -l)
[ "$rows" -ge "$PROCS" ] || die "the load is not visible: $rows rows, want at least $PROCS"
{
  echo "cpu: $(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "cores: $(nproc)"
  echo "kernel: $(uname -r)"
  echo "rows: $rows"
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
} | tee "$OUT_DIR/formats-machine.txt"

hyperfine -N --warmup "$WARMUP" --runs "$RUNS" \
  --export-markdown "$OUT_DIR/formats.md" --export-json "$OUT_DIR/formats.json" \
  -n "table -n 100000" "$QUORVEL -n 100000" \
  -n "json -n 100000" "$QUORVEL --format json -n 100000" \
  -n "ndjson -n 100000" "$QUORVEL --format ndjson -n 100000" \
  -n "prom -n 100000" "$QUORVEL --format prom -n 100000" \
  -n "table" "$QUORVEL" \
  -n "prom" "$QUORVEL --format prom"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$OUT_DIR/formats-machine.txt"

# Each format against the table with the same rows, median against median.
python3 - "$OUT_DIR/formats.json" <<'PY' | tee "$OUT_DIR/formats-ratios.md"
import json, statistics, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
med = lambda c: statistics.median(r[c]["times"])
for fmt, table in (("json -n 100000", "table -n 100000"), ("ndjson -n 100000", "table -n 100000"),
                   ("prom -n 100000", "table -n 100000"), ("prom", "table")):
    q = med(fmt) / med(table)
    print("- `%s` / `%s`: %.2f (%.2f / %.2f ms): within 1.2x %s"
          % (fmt, table, q, med(fmt) * 1e3, med(table) * 1e3, "holds" if q <= 1.2 else "MISSED"))
PY
