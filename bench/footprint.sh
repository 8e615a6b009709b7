#!/usr/bin/env bash
# What the scan takes besides time: how many threads quorvel starts (counted
# with strace) on all CPUs, pinned to CPUS and in a cgroup whose CPU quota is
# QUOTA CPUs; the CPU time (user + system) of one --watch tick and of one
# scrape of --listen's /metrics against a fresh run's; the maximum resident
# set of -n 10 at the largest load and of --fds on one process holding as
# many descriptors as the hard limit allows. Figures go to summary.md.
#
#   BUILD_DIR  build folder with the bench targets (default build)
#   QUORVEL    the program to measure (default $BUILD_DIR/quorvel, built)
#   CPUS       the CPUs the CPU-time runs and the pinned count use (default 0-6)
#   QUOTA      CPUs of the quota cgroup's cpu.cfs_quota_us (default 2)
#   SIZES      processes of each load (default "300 3000 10000"); the
#              threads are counted at each, CPU per tick and scrape at
#              CPU_AT, the resident set at the last
#   CPU_AT     (default 3000)
#   REPS       repetitions of each CPU and memory figure, medians (default 7)
#   TICKS      ticks of the long --watch, scrapes a batch (default 21)
#   OUT_DIR    results (default $BUILD_DIR/bench-results/footprint)
# As root (the cgroup); needs strace and curl.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
SIZES=${SIZES:-"300 3000 10000"}
CPUS=${CPUS:-0-6}
QUOTA=${QUOTA:-2}
CPU_AT=${CPU_AT:-3000}
REPS=${REPS:-7}
TICKS=${TICKS:-21}
. "$ROOT/bench/load.sh"
bench_setup footprint fstatat_loop rusage
for tool in strace curl ss; do
  command -v "$tool" >/dev/null || { echo "footprint.sh: $tool is missing" >&2; exit 1; }
done
SUMMARY=$OUT_DIR/summary.md
: >"$SUMMARY"

# The quota cgroup holds only the measured command, and goes with the script.
CPU_CG=/sys/fs/cgroup/cpu
[ -f "$CPU_CG/cpu.cfs_quota_us" ] || CPU_CG=""  # the cgroup v1 cpu controller
CG=""
SERVER=""
stop_server() {
  stop_job "$SERVER"
  SERVER=""
}
cleanup() {
  stop_server
  stop_load
  [ -z "$CG" ] || rmdir "$CG" 2>/dev/null || true
}
trap cleanup EXIT
trap 'cleanup; trap - EXIT; exit 130' INT TERM HUP
if [ -n "$CPU_CG" ]; then
  CG=$CPU_CG/quorvel-bench-$$
  mkdir "$CG"
  period=$(cat "$CG/cpu.cfs_period_us")
  echo $((QUOTA * period)) >"$CG/cpu.cfs_quota_us"
  # What a process that joins it sees, for the record.
  echo "quota cgroup: $(sh -c 'echo $$ >"$1/cgroup.procs" && exec grep ":cpu:" /proc/self/cgroup' sh "$CG"), quota $(cat "$CG/cpu.cfs_quota_us") of $period µs" |
    tee -a "$OUT_DIR/machine.txt"
fi

median() { sort -n | awk '{ v[NR] = $1 } END { printf "%d\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# cpu_us COMMAND...: the user + system microseconds of one run.
cpu_us() {
  local f=$OUT_DIR/rusage.txt
  : >"$f"
  "$B/rusage" -o "$f" "$@" >/dev/null || true
  awk '{ print $1 + $2 }' "$f"
}
# rss_kb COMMAND...: the maximum resident set of one run, KiB.
rss_kb() {
  local f=$OUT_DIR/rusage.txt
  : >"$f"
  "$B/rusage" -o "$f" "$@" >/dev/null || true
  awk '{ print $3 }' "$f"
}
# reps FUNCTION ARG...: the median of REPS calls.
reps() {
  for _ in $(seq "$REPS"); do "$@"; done | median
}

# threads_started OUT COMMAND...: the threads the command's process starts.
threads_started() {
  local out=$1
  shift
  strace -f -qq -e trace=clone,clone3 -o "$out" "$@" >/dev/null || true
  grep -c CLONE_THREAD "$out" || true
}

count_threads() {
  local procs=$1 n all pinned quota=n/a
  n=$(in_proc)
  all=$(threads_started "$OUT_DIR/clone-$procs-all.txt" "$QUORVEL" -n 10)
  pinned=$(threads_started "$OUT_DIR/clone-$procs-pinned.txt" taskset -c "$CPUS" "$QUORVEL" -n 10)
  if [ -n "$CG" ]; then
    # Only the program joins the cgroup: the shell moves itself, then
    # becomes the program; strace stays outside.
    quota=$(threads_started "$OUT_DIR/clone-$procs-quota.txt" \
      sh -c 'echo $$ >"$1/cgroup.procs" && shift && exec "$@"' sh "$CG" "$QUORVEL" -n 10)
  fi
  echo "| $procs | $n | $all | $pinned | $quota |" >>"$OUT_DIR/threads.md"
}

tick_and_scrape() {
  local fresh one many tick prom port ticks_per_s before after batch idle
  # One --watch tick against a fresh run, all on CPUS.
  fresh=$(reps cpu_us taskset -c "$CPUS" "$QUORVEL" -n 10)
  one=$(reps cpu_us taskset -c "$CPUS" "$QUORVEL" --watch 0.05 --count 1 -n 10)
  many=$(reps cpu_us taskset -c "$CPUS" "$QUORVEL" --watch 0.05 --count "$TICKS" -n 10)
  tick=$(( (many - one) / (TICKS - 1) ))
  # One scrape of /metrics against a fresh --format prom: the server's
  # utime + stime (all its threads) before and after each batch of TICKS
  # scrapes, after one scrape to warm it.
  prom=$(reps cpu_us taskset -c "$CPUS" "$QUORVEL" --format prom)
  port=""
  for p in $(seq $((39000 + $$ % 500)) $((39000 + $$ % 500 + 200))); do
    [ -n "$(ss -Hltn "sport = :$p")" ] || { port=$p; break; }
  done
  [ -n "$port" ] || { echo "footprint.sh: no free port" >&2; exit 1; }
  taskset -c "$CPUS" "$QUORVEL" --listen "127.0.0.1:$port" >"$OUT_DIR/listen.log" 2>&1 &
  SERVER=$!
  for _ in $(seq 100); do
    curl -sf -o /dev/null "http://127.0.0.1:$port/metrics" && break
    sleep 0.1
  done
  ticks_per_s=$(getconf CLK_TCK)
  stat_us() { awk -v hz="$ticks_per_s" '{ sub(/.*\) /, ""); printf "%d\n", ($12 + $13) * 1000000 / hz }' "/proc/$SERVER/stat"; }
  before=$(stat_us)
  sleep 1
  idle=$(( $(stat_us) - before ))
  for _ in $(seq "$REPS"); do
    before=$(stat_us)
    for _ in $(seq "$TICKS"); do
      curl -sf -o /dev/null "http://127.0.0.1:$port/metrics"
    done
    after=$(stat_us)
    echo $(( (after - before) / TICKS ))
  done >"$OUT_DIR/scrapes.txt"
  batch=$(median <"$OUT_DIR/scrapes.txt")
  stop_server
  {
    echo "## CPU time at $1 processes (user + system, µs, medians of $REPS; pinned to $CPUS)"
    echo
    echo "| | CPU | against a fresh run |"
    echo "|---|---:|---:|"
    echo "| fresh \`quorvel -n 10\` | $fresh | 1.00 |"
    echo "| \`--watch 0.05 --count 1 -n 10\` (one tick, start-up included) | $one | $(awk -v a="$one" -v b="$fresh" 'BEGIN { printf "%.2f", a / b }') |"
    echo "| one tick of \`--watch 0.05 --count $TICKS -n 10\` (the $TICKS-tick run less the 1-tick run, / $((TICKS - 1))) | $tick | $(awk -v a="$tick" -v b="$fresh" 'BEGIN { printf "%.2f", a / b }') |"
    echo "| fresh \`quorvel --format prom\` | $prom | 1.00 |"
    echo "| one scrape of \`--listen\` /metrics (batches of $TICKS; server idle: $idle µs a second) | $batch | $(awk -v a="$batch" -v b="$prom" 'BEGIN { printf "%.2f", a / b }') |"
    echo
  } >>"$SUMMARY"
}

largest_rss() {
  local rss
  rss=$(reps rss_kb "$QUORVEL" -n 10)
  echo "| \`quorvel -n 10\` at $1 processes | $rss |" >>"$OUT_DIR/memory.md"
}

one_holder_rss() {
  local hard fds child rss
  hard=$(ulimit -Hn)
  [ "$hard" = unlimited ] && hard=200016
  fds=$(( (hard > 200016 ? 200016 : hard) - 16 ))
  start_load "$B/fd_load" 1 "$fds" "$OUT_DIR/load-one.log" || exit 1
  child=$(pgrep -P "$LOAD_PID" | head -n 1)
  rss=$(reps rss_kb "$QUORVEL" --fds "$child")
  echo "| \`quorvel --fds PID\`, one process of $fds descriptors (\`ls /proc/PID/fd\`: $(ls "/proc/$child/fd" | wc -l)) | $rss |" >>"$OUT_DIR/memory.md"
  stop_load
}

measure() {
  count_threads "$1"
  [ "$1" != "$CPU_AT" ] || tick_and_scrape "$1"
  [ "$1" != "${SIZES##* }" ] || largest_rss "$1"
}
{
  echo "| load | in /proc | all $(nproc) CPUs | taskset -c $CPUS | quota of $QUOTA CPUs |"
  echo "|---:|---:|---:|---:|---:|"
} >"$OUT_DIR/threads.md"
{
  echo "| command | maximum resident set, KiB (median of $REPS) |"
  echo "|---|---:|"
} >"$OUT_DIR/memory.md"
each_load measure
one_holder_rss
{
  echo "## Threads started by \`quorvel -n 10\` (clone calls with CLONE_THREAD)"
  echo
  cat "$OUT_DIR/threads.md"
  echo
  echo "## Memory"
  echo
  cat "$OUT_DIR/memory.md"
} >>"$SUMMARY"
cat "$SUMMARY"
echo "results in $OUT_DIR"
