#!/usr/bin/env bash
# Start-up of the console-only build against a C program that prints one
# line, paired in one hyperfine run; the window build alongside for scale.
#   bench/startup.sh    (CONSOLE_DIR=build-console WINDOW_DIR=build RUNS=300)
set -euo pipefail
cd "$(dirname "$0")/.."
console_dir=${CONSOLE_DIR:-build-console}
window_dir=${WINDOW_DIR:-build}
runs=${RUNS:-300}

cmake -S . -B "$console_dir" -DQUORVEL_WINDOW=OFF -DQUORVEL_TRACE=OFF -DQUORVEL_TESTS=OFF >/dev/null
cmake --build "$console_dir" -j --target quorvel hello >/dev/null
commands=("$console_dir/bench/hello" "$console_dir/quorvel --version" "$console_dir/quorvel -n 10")
if [ -x "$window_dir/quorvel" ]; then
  commands+=("$window_dir/quorvel --version")
fi
hyperfine -N --warmup 20 --runs "$runs" --export-json "$console_dir/startup.json" "${commands[@]}"
# Medians, and each command's ratio to the first (the C program).
python3 - "$console_dir/startup.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = results[0]["median"]
for r in results:
    print(f"{r['command']:40s} median {r['median'] * 1000:6.2f} ms  {r['median'] / base:5.2f}x")
PY
uptime
ldd "$console_dir/quorvel"
