#!/usr/bin/env bash
# Times the reports for scripts and monitoring against the table, in the
# same hyperfine runs on one load: PROCS processes of bench's fd_load holding FDS
# descriptors each, every process a row (-n 100000). Results (markdown and
# json, machine and load average) go to OUT_DIR; see bench/README.md.
#
# Settings, all through the environment:
#   BUILD_DIR   build folder with the program   (default build)
#   QUORVEL     the program to time              (default $BUILD_DIR/quorvel)
#   OUT_DIR     where the results go             (default $BUILD_DIR/bench-results)
#   PROCS FDS   the load                         (default 2000 and 10)
#   RUNS WARMUP hyperfine runs and warm-up runs per round (default 15 and 3)
#   ROUNDS      rounds of all commands           (default 6)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
BUILD_DIR=${BUILD_DIR:-build}
QUORVEL=${QUORVEL:-$BUILD_DIR/quorvel}
OUT_DIR=${OUT_DIR:-$BUILD_DIR/bench-results}
PROCS=${PROCS:-2000}
FDS=${FDS:-10}
RUNS=${RUNS:-15}
WARMUP=${WARMUP:-3}
ROUNDS=${ROUNDS:-6}

die() { echo "formats.sh: $*" >&2; exit 1; }
command -v hyperfine >/dev/null || die "hyperfine is missing (apt-get install hyperfine)"
[ -x "$QUORVEL" ] || die "no program at $QUORVEL (cmake --build $BUILD_DIR)"
cmake --build "$BUILD_DIR" --target fd_load -j 2 >/dev/null
mkdir -p "$OUT_DIR"

. "$ROOT/bench/load.sh"
start_load "$BUILD_DIR/bench/fd_load" "$PROCS" "$FDS" "$OUT_DIR/formats-load.log" ||
  die "fd_load not ready after a minute"

rows=$("$QUORVEL" --format ndjson -n 100000 | wc -l)
[ "$rows" -ge "$PROCS" ] || die "the load is not visible: $rows rows, want at least $PROCS"
{
  machine_lines
  echo "rows: $rows"
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
} | tee "$OUT_DIR/formats-machine.txt"

# Rounds of few runs each, so a change in the machine's other work meets
# every command alike; the verdict takes the median over the rounds.
for round in $(seq "$ROUNDS"); do
  hyperfine -N --warmup "$WARMUP" --runs "$RUNS" --style basic \
    --export-markdown "$OUT_DIR/formats-r$round.md" --export-json "$OUT_DIR/formats-r$round.json" \
    -n "table -n 100000" "$QUORVEL -n 100000" \
    -n "json -n 100000" "$QUORVEL --format json -n 100000" \
    -n "ndjson -n 100000" "$QUORVEL --format ndjson -n 100000" \
    -n "prom -n 100000" "$QUORVEL --format prom -n 100000" \
    -n "table" "$QUORVEL" \
    -n "prom" "$QUORVEL --format prom" >/dev/null
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$OUT_DIR/formats-machine.txt"

# Each format against the table with the same rows: the ratio of medians in
# every round, and the median of those.
python3 - "$OUT_DIR" "$ROUNDS" <<'PY' | tee "$OUT_DIR/formats-summary.md"
import json, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
runs = [{x["command"]: x["times"] for x in json.load(open("%s/formats-r%d.json" % (out, r)))["results"]}
        for r in range(1, rounds + 1)]
print("| Command | median, all runs pooled (ms) |")
print("|:---|---:|")
for c in runs[0]:
    print("| `%s` | %.1f |" % (c, 1e3 * statistics.median([t for r in runs for t in r[c]])))
print()
for fmt, table in (("json -n 100000", "table -n 100000"), ("ndjson -n 100000", "table -n 100000"),
                   ("prom -n 100000", "table -n 100000"), ("prom", "table")):
    q = [statistics.median(r[fmt]) / statistics.median(r[table]) for r in runs]
    mid = statistics.median(q)
    print("- `%s` / `%s` per round %s; median %.2f: within 1.2x %s"
          % (fmt, table, ", ".join("%.2f" % x for x in q), mid, "holds" if mid <= 1.2 else "MISSED"))
PY
