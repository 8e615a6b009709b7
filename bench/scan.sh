#!/usr/bin/env bash
# Times the console scan against a synthetic descriptor load.
#
# For each load (PROCS processes holding FDS descriptors each, by default
# 300 x 1000 and 300 x 10) this starts bench's fd_load, checks that the load
# is really there, and times with hyperfine:
#   quorvel -n 10, the fstat_loop floor, psutil, ls over /proc/*/fd, lsof,
#   and the bare start-up of quorvel and of fstat_loop (the fixed part).
# Results (markdown, json, syscall counts, machine details) go to OUT_DIR,
# which by default lies in the ignored build folder, never in the tree.
#
# Run from anywhere inside the repository, after
#   cmake -S . -B build && cmake --build build
# Settings, all through the environment:
#   BUILD_DIR   build folder with the program           (default build)
#   QUORVEL     the program to time                      (default $BUILD_DIR/quorvel)
#   OUT_DIR     where the results go                     (default $BUILD_DIR/bench-results)
#   PROCS       processes in each load                   (default 300)
#   LOADS       descriptors per process, one load each   (default "1000 10")
#   RUNS WARMUP hyperfine runs and warm-up runs          (default 40 and 5)
#   LSOF_RUNS   runs for lsof, which is slow             (default 3)
#   LOAD_TIMEOUT seconds after which a load stops itself (default 600)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
BUILD_DIR=${BUILD_DIR:-build}
QUORVEL=${QUORVEL:-$BUILD_DIR/quorvel}
OUT_DIR=${OUT_DIR:-$BUILD_DIR/bench-results}
PROCS=${PROCS:-300}
LOADS=${LOADS:-"1000 10"}
RUNS=${RUNS:-40}
WARMUP=${WARMUP:-5}
LSOF_RUNS=${LSOF_RUNS:-3}
LOAD_TIMEOUT=${LOAD_TIMEOUT:-600}
PYTHON=${PYTHON:-/usr/bin/python3}  # the system one carries python3-psutil

LOAD_PID=""

stop_load() {
  [ -n "$LOAD_PID" ] || return 0
  local pid=$LOAD_PID
  LOAD_PID=""
  kill -TERM "$pid" 2>/dev/null || return 0
  # fd_load kills and reaps its children when told; give it a bounded moment,
  # then take it down hard (its children die with it by PR_SET_PDEATHSIG).
  local i
  for i in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
trap 'stop_load' EXIT
trap 'stop_load; trap - EXIT; exit 130' INT
trap 'stop_load; trap - EXIT; exit 143' TERM
trap 'stop_load; trap - EXIT; exit 129' HUP

die() { echo "scan.sh: $*" >&2; exit 1; }

command -v hyperfine >/dev/null || die "hyperfine is missing (apt-get install hyperfine)"
[ -x "$PYTHON" ] && "$PYTHON" -c 'import psutil' 2>/dev/null ||
  die "$PYTHON cannot import psutil (apt-get install python3-psutil)"
command -v lsof >/dev/null || die "lsof is missing (apt-get install lsof)"

# --- build -----------------------------------------------------------------
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DQUORVEL_TESTS=OFF >/dev/null
fi
if [ ! -x "$QUORVEL" ]; then
  cmake --build "$BUILD_DIR" --target quorvel -j "$(nproc)"
fi
cmake --build "$BUILD_DIR" --target fd_load fstat_loop -j 2 >/dev/null
FD_LOAD=$BUILD_DIR/bench/fd_load
FSTAT_LOOP=$BUILD_DIR/bench/fstat_loop
[ -x "$QUORVEL" ] || die "no program at $QUORVEL"
[ -x "$FD_LOAD" ] && [ -x "$FSTAT_LOOP" ] || die "bench tools did not build in $BUILD_DIR/bench"

mkdir -p "$OUT_DIR/empty"
OUT_DIR=$(cd "$OUT_DIR" && pwd)

# --- machine ---------------------------------------------------------------
{
  echo "cpu: $(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "cores: $(nproc) online, $(grep -c '^processor' /proc/cpuinfo) in /proc/cpuinfo"
  echo "kernel: $(uname -r)"
  echo "memory: $(awk '/^MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
  echo "hyperfine: $(hyperfine --version)"
  echo "lsof: $(lsof -v 2>&1 | awk '/revision/ {print $2; exit}')"
  echo "psutil: $("$PYTHON" -c 'import psutil; print(psutil.__version__)')"
  echo "open files: soft $(ulimit -Sn), hard $(ulimit -Hn), fs.nr_open $(cat /proc/sys/fs/nr_open)"
  echo "processes before load: $(ls -d /proc/[0-9]* | wc -l)"
  echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
} >"$OUT_DIR/machine.txt"
cat "$OUT_DIR/machine.txt"

# --- one load --------------------------------------------------------------
start_load() {  # procs fds
  local log=$OUT_DIR/load-$2.log
  "$FD_LOAD" -p "$1" -f "$2" -t "$LOAD_TIMEOUT" >"$log" 2>&1 &
  LOAD_PID=$!
  local i
  for i in $(seq 600); do  # at most a minute
    grep -q '^ready' "$log" && return 0
    kill -0 "$LOAD_PID" 2>/dev/null || { cat "$log" >&2; die "fd_load ended early"; }
    sleep 0.1
  done
  die "fd_load not ready after a minute"
}

bench_load() {  # fds
  local fds=$1 tag="${PROCS}x$1"
  echo
  echo "=== load: $PROCS processes x $fds descriptors ==="
  start_load "$PROCS" "$fds"
  "$FSTAT_LOOP" | tee "$OUT_DIR/floor-$tag.txt"
  local largest
  largest=$(awk '{print $6}' "$OUT_DIR/floor-$tag.txt")
  [ "$largest" -ge "$fds" ] || die "load not visible: largest count $largest, want $fds"
  "$QUORVEL" -n 3 | tee "$OUT_DIR/quorvel-$tag.txt"
  echo "load average before timing: $(cut -d' ' -f1-3 /proc/loadavg)" |
    tee "$OUT_DIR/loadavg-$tag.txt"

  # Commands without a shell of their own run with -N, so the figures are
  # theirs alone; the two pipelines need sh and pay for it, as a user would.
  hyperfine -N --warmup "$WARMUP" --runs "$RUNS" \
    --export-markdown "$OUT_DIR/scan-$tag.md" --export-json "$OUT_DIR/scan-$tag.json" \
    -n "quorvel -n 10" "$QUORVEL -n 10" \
    -n "fstat_loop" "$FSTAT_LOOP" \
    -n "psutil_top.py" "$PYTHON bench/psutil_top.py 10" \
    -n "ls /proc/*/fd | wc -l" "sh -c 'ls /proc/[0-9]*/fd 2>/dev/null | wc -l'" \
    -n "start-up: quorvel --version" "$QUORVEL --version" \
    -n "start-up: fstat_loop on an empty folder" "$FSTAT_LOOP $OUT_DIR/empty"

  # lsof reads every descriptor's link and status; few runs, each bounded.
  hyperfine -N --warmup 1 --runs "$LSOF_RUNS" \
    --export-markdown "$OUT_DIR/lsof-$tag.md" --export-json "$OUT_DIR/lsof-$tag.json" \
    -n "lsof -n | wc -l" "sh -c 'timeout 300 lsof -n -w 2>/dev/null | wc -l'"

  echo "load average after timing: $(cut -d' ' -f1-3 /proc/loadavg)" |
    tee -a "$OUT_DIR/loadavg-$tag.txt"

  if command -v strace >/dev/null; then
    # Syscall totals of one run, and which per-process files it opened.
    strace -c -f -o "$OUT_DIR/strace-c-$tag.txt" "$QUORVEL" -n 10 >/dev/null
    strace -f -e trace=openat,open,fstat,newfstatat,statx,getdents64 \
      -o "$OUT_DIR/strace-$tag.txt" "$QUORVEL" -n 10 >/dev/null
    {
      echo "processes visible: $(ls -d /proc/[0-9]* | wc -l)"
      echo "openat of PID/fd: $(grep -cE 'openat\(.*"[0-9]+/fd"' "$OUT_DIR/strace-$tag.txt" || true)"
      echo "fstat calls: $(grep -cE '^[0-9]+ +(fstat|newfstatat)\(' "$OUT_DIR/strace-$tag.txt" || true)"
      echo "getdents64 calls: $(grep -c 'getdents64(' "$OUT_DIR/strace-$tag.txt" || true)"
      echo "openat of comm: $(grep -cE 'openat\(.*"comm"' "$OUT_DIR/strace-$tag.txt" || true)"
      echo "openat of limits: $(grep -cE 'openat\(.*"limits"' "$OUT_DIR/strace-$tag.txt" || true)"
    } | tee "$OUT_DIR/syscalls-$tag.txt"
    sed -n '1,40p' "$OUT_DIR/strace-c-$tag.txt"
  fi
  stop_load
}

for fds in $LOADS; do
  bench_load "$fds"
done

# --- verdict ---------------------------------------------------------------
"$PYTHON" - "$OUT_DIR" "$PROCS" $LOADS <<'EOF' | tee "$OUT_DIR/summary.txt"
import json, sys
out, procs, loads = sys.argv[1], sys.argv[2], sys.argv[3:]

def means(tag):
    with open("%s/scan-%s.json" % (out, tag)) as f:
        return {r["command"]: (r["mean"], r["stddev"] or 0.0) for r in json.load(f)["results"]}

print()
res = {}
for fds in loads:
    tag = "%sx%s" % (procs, fds)
    m = means(tag)
    res[fds] = m["quorvel -n 10"]
    q, f = m["quorvel -n 10"][0], m["fstat_loop"][0]
    print("%s: quorvel -n 10 %.2f ms, fstat_loop %.2f ms, ratio %.2f (target <= 2): %s"
          % (tag, q * 1e3, f * 1e3, q / f, "holds" if q <= 2 * f else "MISSED"))
if len(loads) >= 2:
    (hi, (mh, sh)), (lo, (ml, sl)) = max(res.items(), key=lambda kv: int(kv[0])), \
        min(res.items(), key=lambda kv: int(kv[0]))
    # "No slower" within the noise of the two figures: the difference is at
    # most the larger of one combined sigma and 5 %.
    slack = max((sh ** 2 + sl ** 2) ** 0.5, 0.05 * ml)
    print("quorvel with %s vs %s descriptors per process: %.2f ms vs %.2f ms (x%.2f): %s"
          % (hi, lo, mh * 1e3, ml * 1e3, mh / ml,
             "holds" if mh <= ml + slack else "MISSED"))
EOF
echo "results in $OUT_DIR"
