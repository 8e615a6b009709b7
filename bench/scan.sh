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

# Long-running children (the load, each hyperfine) run in process groups of
# their own: a signal to this script then reaches them through its trap
# rather than behind their backs, and one kill ends a group with whatever it
# started. They also get SIGTERM from the kernel if this script dies without
# running its trap (SIGKILL): fd_load asks for that itself, the others
# through setpriv where it can.
LOAD_PID=""  # fd_load, leader of its group
JOB=""       # the hyperfine run in progress, leader of its group
PDEATH=()
if setpriv --help 2>/dev/null | grep -q -- --pdeathsig; then
  PDEATH=(setpriv --pdeathsig TERM)
fi

running() {  # pid: alive and not yet a zombie
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

end_group() {  # leader pid
  local g=$1 i
  kill -TERM -- "-$g" 2>/dev/null || kill -TERM "$g" 2>/dev/null || true
  for i in $(seq 50); do  # a bounded five seconds to finish cleanly
    running "$g" || break
    sleep 0.1
  done
  # The leader is not reaped yet, so its group id still names only its own.
  kill -KILL -- "-$g" 2>/dev/null || true
  wait "$g" 2>/dev/null || true
}

stop_load() {
  [ -n "$LOAD_PID" ] || return 0
  local pid=$LOAD_PID
  LOAD_PID=""
  end_group "$pid"
}

cleanup() {
  if [ -n "$JOB" ]; then
    local job=$JOB
    JOB=""
    end_group "$job"
  fi
  stop_load
}
trap 'cleanup' EXIT
trap 'cleanup; trap - EXIT; exit 130' INT
trap 'cleanup; trap - EXIT; exit 143' TERM
trap 'cleanup; trap - EXIT; exit 129' HUP

# Runs a command in a group of its own and waits for it; `wait` returns at
# once when a trapped signal comes in, so the trap does not wait for it.
run_job() {
  setsid "${PDEATH[@]}" "$@" &
  JOB=$!
  local rc=0
  wait "$JOB" || rc=$?
  JOB=""
  return "$rc"
}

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
  setsid "$FD_LOAD" -p "$1" -f "$2" -t "$LOAD_TIMEOUT" >"$log" 2>&1 &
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
  "$QUORVEL" -n 3 | tee "$OUT_DIR/quorvel-$tag.txt" || die "$QUORVEL -n 3 failed"
  echo "load average before timing: $(cut -d' ' -f1-3 /proc/loadavg)" |
    tee "$OUT_DIR/loadavg-$tag.txt"

  # Commands without a shell of their own run with -N, so the figures are
  # theirs alone; the two pipelines need sh and pay for it, as a user would.
  run_job hyperfine -N --warmup "$WARMUP" --runs "$RUNS" \
    --export-markdown "$OUT_DIR/scan-$tag.md" --export-json "$OUT_DIR/scan-$tag.json" \
    -n "quorvel -n 10" "$QUORVEL -n 10" \
    -n "fstat_loop" "$FSTAT_LOOP" \
    -n "psutil_top.py" "$PYTHON bench/psutil_top.py 10" \
    -n "ls /proc/*/fd | wc -l" "sh -c 'ls /proc/[0-9]*/fd 2>/dev/null | wc -l'" \
    -n "start-up: quorvel --version" "$QUORVEL --version" \
    -n "start-up: fstat_loop on an empty folder" "$FSTAT_LOOP $OUT_DIR/empty"

  # lsof reads every descriptor's link and status; few runs, each bounded.
  run_job hyperfine -N --warmup 1 --runs "$LSOF_RUNS" \
    --export-markdown "$OUT_DIR/lsof-$tag.md" --export-json "$OUT_DIR/lsof-$tag.json" \
    -n "lsof -n | wc -l" "sh -c 'timeout 300 lsof -n -w 2>/dev/null | wc -l'"

  # Figures taken after the load went away would be worthless.
  kill -0 "$LOAD_PID" 2>/dev/null || die "the load ended while it was being timed"
  echo "load average after timing: $(cut -d' ' -f1-3 /proc/loadavg)" |
    tee -a "$OUT_DIR/loadavg-$tag.txt"

  if command -v strace >/dev/null; then
    # Syscall totals of one run of each, and which per-process files the
    # program touched: the scan should cost one open+fstat+close of PID/fd
    # per process, and comm and limits only for the rows it shows.
    strace -c -f -o "$OUT_DIR/strace-c-$tag.txt" "$QUORVEL" -n 10 >/dev/null
    strace -c -f -o "$OUT_DIR/strace-c-fstat_loop-$tag.txt" "$FSTAT_LOOP" >/dev/null
    local tr=$OUT_DIR/strace-$tag.txt
    strace -f -e trace=openat,open,fstat,newfstatat,statx,getdents64,fcntl \
      -o "$tr" "$QUORVEL" -n 10 >/dev/null
    count() { grep -cE "$1" "$tr" || true; }
    {
      echo "processes visible: $(ls -d /proc/[0-9]* | wc -l)"
      echo "openat of PID/fd: $(count 'openat\(.*"[0-9]+/fd"')"
      # /proc/PID/fd is the only directory of mode 0500 the program stats.
      echo "fstat of a PID/fd: $(count 'S_IFDIR\|0500')"
      echo "  of which said 0 descriptors: $(count 'S_IFDIR\|0500, st_size=0,')"
      echo "fcntl: $(count 'fcntl\(')"
      echo "getdents64: $(count 'getdents64\(')"
      echo "openat of comm: $(count 'openat\(.*"comm"')"
      echo "openat of limits: $(count 'openat\(.*"limits"')"
    } | tee "$OUT_DIR/syscalls-$tag.txt"
    sed -n '1,12p' "$OUT_DIR/strace-c-$tag.txt"
  fi
  stop_load
}

for fds in $LOADS; do
  bench_load "$fds"
done

# --- verdict ---------------------------------------------------------------
"$PYTHON" - "$OUT_DIR" "$PROCS" $LOADS <<'EOF' | tee "$OUT_DIR/summary.txt"
import json, statistics, sys
out, procs, loads = sys.argv[1], sys.argv[2], sys.argv[3:]

def figures(tag):
    with open("%s/scan-%s.json" % (out, tag)) as f:
        return {r["command"]: r for r in json.load(f)["results"]}

def show(r):
    return "%.2f ± %.2f ms (median %.2f)" % (
        r["mean"] * 1e3, (r["stddev"] or 0.0) * 1e3, statistics.median(r["times"]) * 1e3)

print()
quorvel = {}
for fds in loads:
    tag = "%sx%s" % (procs, fds)
    m = figures(tag)
    q, f = m["quorvel -n 10"], m["fstat_loop"]
    quorvel[int(fds)] = q
    ratio = q["mean"] / f["mean"]
    print("%s: quorvel -n 10 %s, fstat_loop %s: ratio %.2f, target <= 2 %s"
          % (tag, show(q), show(f), ratio, "holds" if ratio <= 2 else "MISSED"))
if len(quorvel) >= 2:
    hi, lo = max(quorvel), min(quorvel)
    # The two loads are timed minutes apart, so a busy machine moves them
    # apart; medians with 10 % of room keep that noise from deciding.
    mh = statistics.median(quorvel[hi]["times"])
    ml = statistics.median(quorvel[lo]["times"])
    print("quorvel with %d vs %d descriptors per process: median %.2f vs %.2f ms (x%.2f), "
          "target no slower (within 10 %%) %s"
          % (hi, lo, mh * 1e3, ml * 1e3, mh / ml, "holds" if mh <= 1.10 * ml else "MISSED"))
EOF
echo "results in $OUT_DIR"
