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
trap stop_load EXIT
trap 'stop_load; trap - EXIT; exit 130' INT TERM HUP

# start_load FD_LOAD PROCS FDS LOG [FLAG] starts the load (FLAG: -s for
# sockets) and waits at most a minute for it to say it is ready; without
# that, its log goes to standard error and the status is 1.
start_load() {
  setsid "$1" -p "$2" -f "$3" -t 600 ${5:-} >"$4" 2>&1 &
  LOAD_PID=$!
  for _ in $(seq 600); do
    grep -q '^ready' "$4" && return 0
    sleep 0.1
  done
  cat "$4" >&2
  return 1
}

# What a result was measured on, for the scripts' records.
machine_lines() {
  echo "cpu: $(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "cores: $(nproc)"
  echo "kernel: $(uname -r)"
}
