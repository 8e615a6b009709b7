#!/usr/bin/env bash
# Makes docs/leak-panel.png, the README's picture of the leak panel: the
# window at 1280x720 over a made-up process table in which one process
# leaks sockets, scanned with F5 every time the table changes, captured by
# the program's own --screenshot. Needs Xvfb and xdotool; usage:
#   docs/leak-panel.sh build/quorvel
set -euo pipefail
quorvel=$(realpath "$1")
out=$(realpath "$(dirname "$0")")/leak-panel.png
work=$(mktemp -d)
trap 'kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

table=$work/proc
mkdir -p "$table/sys/fs" "$work/home"
printf '18240\t0\t9223372036854775807\n' > "$table/sys/fs/file-nr"
# PID COMMAND DESCRIPTORS SOFT-LIMIT
add() {
  mkdir -p "$table/$1/fd"
  echo "$2" > "$table/$1/comm"
  printf 'Limit                     Soft Limit           Hard Limit           Units     \n' > "$table/$1/limits"
  printf 'Max open files            %-21s524288               files     \n' "$4" >> "$table/$1/limits"
  grow "$1" "$3"
}
# Descriptors up to `count`: sockets mostly, some pipes and files.
grow() {
  local n
  n=$(find "$table/$1/fd" -mindepth 1 | wc -l)
  for ((fd = n; fd < $2; fd++)); do
    case $((fd % 5)) in
      0 | 1 | 2) ln -s "socket:[$((40000 + fd))]" "$table/$1/fd/$fd" ;;
      3) ln -s "pipe:[$((50000 + fd))]" "$table/$1/fd/$fd" ;;
      *) ln -s /var/lib/app/data.db "$table/$1/fd/$fd" ;;
    esac
  done
}
add 4211 postgres 310 1024
add 4212 java 420 4096
add 4213 nginx 128 1024
add 4214 sshd 40 1024
add 4215 redis-server 96 10032

Xvfb :97 -screen 0 1400x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=:97 HOME=$work/home QUORVEL_PROC_ROOT=$table
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.05; done
"$quorvel" --geometry 1280x720 --screenshot "$out" >/dev/null &
window=""
for _ in $(seq 200); do
  window=$(xdotool search --name "quorvel - tovalune" 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.01
done
# Scans while the table changes: postgres leaks, redis steadies, java breathes.
for step in 1 2 3 4 5 6 7 8; do
  grow 4211 $((310 + step * 75))
  grow 4215 $((96 + step * 4))
  xdotool key --window "$window" F5 2>/dev/null
  sleep 0.1
done
wait %2
# The program stores its PNG uncompressed; the same pixels, deflated.
python3 - "$out" <<'PY'
import struct, sys, zlib
path = sys.argv[1]
data = open(path, "rb").read()
chunks, pos = [], 8
while pos < len(data):
    (n,) = struct.unpack(">I", data[pos:pos + 4])
    chunks.append((data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]))
    pos += 12 + n
pixels = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
ihdr = next(body for kind, body in chunks if kind == b"IHDR")
open(path, "wb").write(data[:8] + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(pixels, 9))
                       + chunk(b"IEND", b""))
PY
