#!/usr/bin/env bash
# Times what the owner of every process costs: quorvel's plain scan against
# "-u" and "--group-by user" (one fstatat more per process, of PID itself),
# and the C floors of the two ways to learn an owner, fstatat_loop -u by the
# directory's owner and by reading PID/status. One hyperfine run per size.
#
#   BUILD_DIR  build folder with the bench targets (default build)
#   QUORVEL    the program to time (default $BUILD_DIR/quorvel, built)
#   SIZES      processes of each load (default "3000 300")
#   FDS        descriptors per process (default 10)
#   RUNS       hyperfine runs per command (default 40), WARMUP (default 5)
#   OUT_DIR    results (default $BUILD_DIR/bench-results/owners)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
. "$ROOT/bench/load.sh"
bench_setup owners fstatat_loop

time_owners() {
  bench_hyperfine "owners-$1" \
    -n "quorvel -n 10" "$QUORVEL -n 10" \
    -n "quorvel -n 10 -u root" "$QUORVEL -n 10 -u root" \
    -n "quorvel --group-by user" "$QUORVEL --group-by user" \
    -n "fstatat_loop" "$B/fstatat_loop" \
    -n "fstatat_loop -u stat" "$B/fstatat_loop -u stat" \
    -n "fstatat_loop -u status" "$B/fstatat_loop -u status"
}
each_load time_owners
echo "results in $OUT_DIR"
