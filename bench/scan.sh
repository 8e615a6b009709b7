#!/usr/bin/env bash
# Times the console scan against a synthetic descriptor load.
#
# For each load (PROCS processes holding FDS descriptors each, by default
# 300 x 1000 and 300 x 10) this starts bench's fd_load, checks that the load
# is really there, and times with hyperfine:
#   quorvel -n 10, the fstat_loop floor, psutil, ls over /proc/*/fd, lsof,
#   and the bare start-up of quorvel and of fstat_loop (the fixed part).
# The loads take turns for ROUNDS rounds. Results (markdown tables per run,
# a pooled summary.md, json, syscall counts, machine details) go to OUT_DIR,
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
#   ROUNDS      times each load is set up and timed      (default 3)
#   LSOF_RUNS   runs for lsof, which is slow, first round only (default 3)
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
ROUNDS=${ROUNDS:-3}
PYTHON=${PYTHON:-/usr/bin/python3}  # the system one carries python3-psutil

# Long-running children (the load, each hyperfine) run in process groups of
# their own: Ctrl+C reaches only this script, whose trap then ends them, and
# one kill ends a group together with whatever it started. They also get
# SIGTERM from the kernel if this script dies without running its trap
# (SIGKILL): fd_load asks for that itself, hyperfine through setpriv.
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
    running "$LOAD_PID" || { cat "$log" >&2; die "fd_load ended early"; }
    sleep 0.1
  done
  die "fd_load not ready after a minute"
}

bench_load() {  # fds round
  local fds=$1 round=$2 tag="${PROCS}x$1"
  local rtag="$tag-r$round"
  echo
  echo "=== load: $PROCS processes x $fds descriptors, round $round of $ROUNDS ==="
  start_load "$PROCS" "$fds"
  "$FSTAT_LOOP" | tee "$OUT_DIR/floor-$rtag.txt"
  local largest
  largest=$(awk '{print $6}' "$OUT_DIR/floor-$rtag.txt")
  [ "$largest" -ge "$fds" ] || die "load not visible: largest count $largest, want $fds"
  "$QUORVEL" -n 3 | tee "$OUT_DIR/quorvel-$rtag.txt" || die "$QUORVEL -n 3 failed"
  echo "load average before timing: $(cut -d' ' -f1-3 /proc/loadavg)" |
    tee "$OUT_DIR/loadavg-$rtag.txt"

  # The program and its floor go first and next to each other, so a change
  # in the machine's other work touches both alike. Commands without a
  # shell of their own run with -N, so the figures are theirs alone; the
  # pipeline needs sh and pays for it, as a user would.
  run_job hyperfine -N --warmup "$WARMUP" --runs "$RUNS" \
    --export-markdown "$OUT_DIR/scan-$rtag.md" --export-json "$OUT_DIR/scan-$rtag.json" \
    -n "quorvel -n 10" "$QUORVEL -n 10" \
    -n "fstat_loop" "$FSTAT_LOOP" \
    -n "start-up: quorvel --version" "$QUORVEL --version" \
    -n "start-up: fstat_loop on an empty folder" "$FSTAT_LOOP $OUT_DIR/empty" \
    -n "psutil_top.py" "$PYTHON bench/psutil_top.py 10" \
    -n "ls /proc/*/fd | wc -l" "sh -c 'ls /proc/[0-9]*/fd 2>/dev/null | wc -l'"

  if [ "$round" = 1 ]; then
    # lsof reads every descriptor's link and status: one round, few runs,
    # each bounded.
    run_job hyperfine -N --warmup 1 --runs "$LSOF_RUNS" \
      --export-markdown "$OUT_DIR/lsof-$tag.md" --export-json "$OUT_DIR/lsof-$tag.json" \
      -n "lsof -n | wc -l" "sh -c 'timeout 300 lsof -n -w 2>/dev/null | wc -l'"
  fi

  # Figures taken after the load went away would be worthless.
  running "$LOAD_PID" || die "the load ended while it was being timed"
  echo "load average after timing: $(cut -d' ' -f1-3 /proc/loadavg)" |
    tee -a "$OUT_DIR/loadavg-$rtag.txt"

  if [ "$round" = 1 ] && command -v strace >/dev/null; then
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

# The loads take turns, round after round, so slow drift in the machine's
# other work spreads over all of them instead of favouring one.
for round in $(seq "$ROUNDS"); do
  for fds in $LOADS; do
    bench_load "$fds" "$round"
  done
done

# --- verdict ---------------------------------------------------------------
"$PYTHON" - "$OUT_DIR" "$PROCS" "$ROUNDS" $LOADS <<'EOF' | tee "$OUT_DIR/summary.md"
import json, os, statistics, sys
out, procs, rounds, loads = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]

def load_json(path):
    with open(path) as f:
        return {r["command"]: r for r in json.load(f)["results"]}

def ms(x):
    return "%.2f" % (x * 1e3)

def unit(x):
    return "%.1f ms" % (x * 1e3) if x < 1 else "%.2f s" % x

runs = {}  # load -> round -> command -> hyperfine result
for fds in loads:
    runs[fds] = [load_json("%s/scan-%sx%s-r%d.json" % (out, procs, fds, r))
                 for r in range(1, rounds + 1)]
commands = list(runs[loads[0]][0])

print("### Results: %s processes, %d rounds, all runs pooled (ms)" % (procs, rounds))
print()
print("| Command | " + " | ".join("%s × %s: mean ± σ | median" % (procs, f) for f in loads) + " |")
print("|:---|" + "---:|---:|" * len(loads))
for c in commands:
    cells = []
    for fds in loads:
        t = [x for rr in runs[fds] for x in rr[c]["times"]]
        cells.append("%s ± %s | %s" % (ms(statistics.mean(t)), ms(statistics.stdev(t)),
                                       ms(statistics.median(t))))
    print("| `%s` | %s |" % (c.replace("|", "\\|"), " | ".join(cells)))
lsof = []
for fds in loads:
    path = "%s/lsof-%sx%s.json" % (out, procs, fds)
    if os.path.exists(path):
        r = load_json(path)["lsof -n | wc -l"]
        lsof.append("%s × %s: %s ± %s (%d runs)" % (procs, fds, unit(r["mean"]),
                                                  unit(r["stddev"] or 0.0), len(r["times"])))
if lsof:
    print()
    print("`lsof -n | wc -l`, first round only: " + "; ".join(lsof) + ".")

print()
print("### Targets")
print()
for fds in loads:
    ratios = [rr["quorvel -n 10"]["mean"] / rr["fstat_loop"]["mean"] for rr in runs[fds]]
    mid = statistics.median(ratios)
    print("- %s × %s: quorvel -n 10 / fstat_loop per round %s; median %.2f: "
          "within 2× %s" % (procs, fds, ", ".join("%.2f" % x for x in ratios), mid,
                            "holds" if mid <= 2 else "MISSED"))
if len(loads) >= 2:
    hi, lo = max(loads, key=int), min(loads, key=int)
    # Compared round by round, the two loads being timed minutes apart at
    # most; medians, and 10 % of room for what a busy machine moves.
    ratios = [statistics.median(runs[hi][r]["quorvel -n 10"]["times"]) /
              statistics.median(runs[lo][r]["quorvel -n 10"]["times"]) for r in range(rounds)]
    mid = statistics.median(ratios)
    print("- quorvel -n 10 with %s vs %s descriptors per process, ratio of medians per "
          "round %s; median %.2f: no slower (within 10 %%) %s"
          % (hi, lo, ", ".join("%.2f" % x for x in ratios), mid,
             "holds" if mid <= 1.10 else "MISSED"))
EOF
echo "results in $OUT_DIR"
