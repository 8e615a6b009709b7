#!/usr/bin/env bash
# Times the scan against the threaded floor, pinned to CPUS (taskset around
# hyperfine, so every command may use the same CPUs): at each size of
# process table, quorvel -n 10 against fstatat_loop on 1, 2, 4 and T
# threads (T = the CPUs of CPUS), which also shows from how many processes a
# thread pays; at OPTIONS_AT processes the options that read a file of every
# process against the plain -n 10, in the same run. One hyperfine run per
# size, and during the first load one more of the floor on only the first
# N processes for each N of SMALL (where threads start to pay, below the
# machine's own table); summary.md holds the medians and the ratios the
# aims are about.
#
#   BUILD_DIR   build folder with the bench targets (default build)
#   QUORVEL     the program to time (default $BUILD_DIR/quorvel, built)
#   CPUS        the CPUs to run on, a taskset list (default 0-6)
#   SIZES       processes of each load (default "300 600 1000 2000 3000 10000")
#   OPTIONS_AT  the size at which the options are timed (default 3000)
#   SMALL       the small tables of the floor (default "25 50 100 200 400")
#   FDS         descriptors per process (default 10)
#   RUNS        hyperfine runs per command (default 40), WARMUP (default 5)
#   OUT_DIR     results (default $BUILD_DIR/bench-results/floor)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
SIZES=${SIZES:-"300 600 1000 2000 3000 10000"}
RUNS=${RUNS:-40}
WARMUP=${WARMUP:-5}
CPUS=${CPUS:-0-6}
OPTIONS_AT=${OPTIONS_AT:-3000}
SMALL=${SMALL-"25 50 100 200 400"}
. "$ROOT/bench/load.sh"
bench_setup floor fstatat_loop
T=$(taskset -c "$CPUS" nproc)  # bench_hyperfine pins every run to CPUS
echo "cpus: $CPUS ($T)" | tee -a "$OUT_DIR/machine.txt"

# The patterns match every process of the load (fd_load's children and the
# load itself), so the filters pass thousands of rows on, not none.
COMM_RE='^fd_lo+ad$'
CMDLINE_RE='fd_load -p [0-9]+ -f'

THREADS=$(printf '%s\n' 1 2 4 "$T" | sort -nu)

time_small() {
  local n t cmds=()
  for n in $SMALL; do
    for t in $THREADS; do
      cmds+=(-n "fstatat_loop -n $n -t $t" "$B/fstatat_loop -n $n -t $t")
    done
  done
  bench_hyperfine floor-small "${cmds[@]}"
}

time_size() {
  local procs=$1 t
  local cmds=(-n "quorvel -n 10" "$QUORVEL -n 10")
  for t in $THREADS; do
    cmds+=(-n "fstatat_loop -t $t" "$B/fstatat_loop -t $t")
  done
  if [ "$procs" = "$OPTIONS_AT" ]; then
    # --check exits 1 or 2 when a process is near its limit: -i.
    cmds=(-i "${cmds[@]}" -n "quorvel --check" "$QUORVEL --check"
      -n "quorvel -n 10 --sort percent" "$QUORVEL -n 10 --sort percent"
      -n "quorvel -n 10 --sort name" "$QUORVEL -n 10 --sort name"
      -n "quorvel -n 10 -c '$COMM_RE'" "$QUORVEL -n 10 -c '$COMM_RE'"
      -n "quorvel -n 10 --cmdline '$CMDLINE_RE'" "$QUORVEL -n 10 --cmdline '$CMDLINE_RE'"
      -n "quorvel --group-by user" "$QUORVEL --group-by user"
      -n "quorvel --group-by comm" "$QUORVEL --group-by comm"
      -n "quorvel --group-by cgroup" "$QUORVEL --group-by cgroup")
    # The filters must pass the load on: a pattern that matched nothing
    # would time an empty table.
    "$QUORVEL" -n 100000 -c "$COMM_RE" | grep -c fd_load >"$OUT_DIR/comm-matches.txt"
    "$QUORVEL" -n 100000 --cmdline "$CMDLINE_RE" | grep -c fd_load >"$OUT_DIR/cmdline-matches.txt"
    echo "rows matched: -c $(cat "$OUT_DIR/comm-matches.txt"), --cmdline $(cat "$OUT_DIR/cmdline-matches.txt")"
  fi
  in_proc >"$OUT_DIR/in-proc-$procs.txt"
  bench_hyperfine "floor-$procs" "${cmds[@]}"
  if [ -n "$SMALL" ] && [ "$procs" = "${SIZES%% *}" ]; then time_small; fi
}
each_load time_size

SMALL="$SMALL" python3 "$ROOT/bench/floor_summary.py" "$OUT_DIR" "$T" "$OPTIONS_AT" $SIZES | tee "$OUT_DIR/summary.md"
echo "results in $OUT_DIR"
