# The descriptor load the scan benchmarks time against, for scripts that
# source this: processes of bench's fd_load, each holding some descriptors.
# The load leads a process group of its own and ends with the script: through
# the trap, or by itself (it follows its parent and has a time-out).
LOAD_PID=""
stop_load() {
  [ -n "$LOAD_PID" ] || return 0
  kill -TERM -- "-$LOAD_PID" 2>/dev/null || kill -TERM "$LOAD_PID" 2>/dev/null || true
  wait "$LOAD_PID" 2>/dev/null || true
  LOAD_PID=""
}
# stop_job PID ends one background job of the script, if any, and reaps it.
stop_job() {
  [ -n "$1" ] || return 0
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
# A hyperfine run in progress (bench_hyperfine) ends with the script too.
HYPERFINE_PID=""
stop_hyperfine() {
  stop_job "$HYPERFINE_PID"
  HYPERFINE_PID=""
}
trap 'stop_hyperfine; stop_load' EXIT
trap 'stop_hyperfine; stop_load; trap - EXIT; exit 130' INT TERM HUP

# start_load FD_LOAD PROCS FDS LOG [FLAG] starts the load (FLAG: -s for
# sockets) and waits at most a minute for it to say it is ready; without
# that, its log goes to standard error and the status is 1. A load that
# would take the machine near its limit of processes is refused.
start_load() {
  local tasks room
  tasks=$(cut -d/ -f2 /proc/loadavg | cut -d' ' -f1)
  room=$(( $(cat /proc/sys/kernel/pid_max) < $(cat /proc/sys/kernel/threads-max)
           ? $(cat /proc/sys/kernel/pid_max) : $(cat /proc/sys/kernel/threads-max) ))
  [ "$(ulimit -u)" = unlimited ] || [ "$(ulimit -u)" -ge "$room" ] || room=$(ulimit -u)
  if [ $((tasks + $2 + 1000)) -gt "$room" ]; then
    echo "start_load: $2 processes beside the $tasks tasks running would leave less than 1000 of the $room allowed" >&2
    return 1
  fi
  setsid "$1" -p "$2" -f "$3" -t 600 ${5:-} >"$4" 2>&1 &
  LOAD_PID=$!
  for _ in $(seq 600); do
    grep -q '^ready' "$4" && return 0
    sleep 0.1
  done
  cat "$4" >&2
  return 1
}

# The processes in /proc now. A glob, not ls: processes that end between
# the listing and a look at them would make ls fail.
in_proc() {
  local pids=(/proc/[0-9]*)
  echo "${#pids[@]}"
}

# What a result was measured on, for the scripts' records.
machine_lines() {
  echo "cpu: $(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "cores: $(nproc)"
  echo "kernel: $(uname -r)"
}

# The settings of the scripts that time the scan under loads of many small
# processes, from the environment (see each script's head): bench_setup NAME
# TARGET... sets them, builds the bench targets (and quorvel, unless QUORVEL
# names the program to time) and writes the machine to OUT_DIR/machine.txt.
bench_setup() {
  local name=$1
  shift
  BUILD_DIR=${BUILD_DIR:-build}
  B=$BUILD_DIR/bench
  SIZES=${SIZES:-"3000 300"}
  FDS=${FDS:-10}
  RUNS=${RUNS:-40}
  WARMUP=${WARMUP:-5}
  OUT_DIR=${OUT_DIR:-$BUILD_DIR/bench-results/$name}
  command -v hyperfine >/dev/null || { echo "$name: hyperfine is missing" >&2; exit 1; }
  if [ -z "${QUORVEL:-}" ]; then
    QUORVEL=$BUILD_DIR/quorvel
    set -- quorvel "$@"
  fi
  cmake --build "$BUILD_DIR" --target fd_load "$@" -j 4 >/dev/null
  [ -x "$QUORVEL" ] || { echo "$name: $QUORVEL is not a program" >&2; exit 1; }
  mkdir -p "$OUT_DIR"
  {
    machine_lines
    echo "memory: $(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)"
    echo "program: $QUORVEL"
    echo "processes before the load: $(in_proc)"
    echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
  } | tee "$OUT_DIR/machine.txt"
}

# each_load FUNCTION starts a load of FDS descriptors a process for each
# size of SIZES in turn and calls FUNCTION PROCS while it runs, noting the
# load average after each.
each_load() {
  local procs
  for procs in $SIZES; do
    start_load "$B/fd_load" "$procs" "$FDS" "$OUT_DIR/load-$procs.log" || exit 1
    echo "=== $procs processes x $FDS descriptors; $(in_proc) in /proc; load $(cut -d' ' -f1-3 /proc/loadavg)"
    "$1" "$procs"
    echo "load average after $procs: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$OUT_DIR/machine.txt"
    stop_load
  done
}

# bench_hyperfine NAME ARG... is one hyperfine run (no shell) with the
# script's runs, its tables kept as OUT_DIR/NAME.md and NAME.json; with CPUS
# set (a taskset list) hyperfine and all it times run on those CPUs only.
# It runs in the background so that a signal to the script ends it at once
# (the trap), not after the whole run.
bench_hyperfine() {
  local name=$1 pin=()
  shift
  [ -z "${CPUS:-}" ] || pin=(taskset -c "$CPUS")
  "${pin[@]}" hyperfine -N --warmup "$WARMUP" --runs "$RUNS" \
    --export-markdown "$OUT_DIR/$name.md" --export-json "$OUT_DIR/$name.json" "$@" &
  HYPERFINE_PID=$!
  wait "$HYPERFINE_PID"
  HYPERFINE_PID=""
}
