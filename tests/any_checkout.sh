#!/usr/bin/env bash
# The command-line table from a second copy of the tree in a folder that
# other users cannot enter (mode 0700, as many home directories are) and
# whose path holds a space: tests that run the program as another user, or
# hand a path to a shell or a unit file, must pass from any checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
bounded() { timeout --kill-after=10 "$@"; }

outer=$(mktemp -d)
trap 'rm -rf "$outer"' EXIT
chmod 0700 "$outer"
checkout="$outer/a checkout"
# The files as they are in this tree (changes not yet committed included),
# without the build folders.
mkdir "$checkout"
git ls-files -z --cached --others --exclude-standard | tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -xf - -C "$checkout"
cd "$checkout"
cmake -S . -B build -DQUORVEL_TESTS=ON -DQUORVEL_WINDOW=OFF >/dev/null
bounded 900 cmake --build build -j "$jobs" --target quorvel cli_test
bounded 600 ctest --test-dir build --output-on-failure -R '^cli_native$'
