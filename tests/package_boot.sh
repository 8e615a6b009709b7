#!/usr/bin/env bash
# The Debian package under a running systemd: a minimal Debian made with
# debootstrap (from Debian's archive) is booted with systemd-nspawn, without
# a network, and inside it the package is installed, its timer enabled and
# started, its service run as the user systemd makes for it, the package
# installed over itself, removed, installed again and purged, each step
# checked with systemctl and on the files. About a minute, most of it
# debootstrap.
# Usage: package_boot.sh DEB (as root; everything it makes goes at the end)
set -euo pipefail
deb=$(realpath "$1")
fail() { echo "package boot: $*" >&2; exit 1; }
skip() {
  # Under CI the boot must happen; elsewhere a machine may not allow it.
  [ "${CI:-}" = true ] && fail "$*"
  echo "package boot: skipped: $*"
  exit 0
}
command -v debootstrap >/dev/null || skip "debootstrap is not installed"
command -v systemd-nspawn >/dev/null || skip "systemd-nspawn (systemd-container) is not installed"

work=$(mktemp -d)
# systemd-nspawn keeps its own state under /run/systemd/nspawn.
nspawn_state=/run/systemd/nspawn
[ -e "$nspawn_state" ] && nspawn_state=
cleanup() {
  rm -rf "$work"
  if [ -n "$nspawn_state" ]; then rm -rf "$nspawn_state"; fi
}
trap cleanup EXIT
tree=$work/tree
# The package's dependencies come with the tree (the first of each set of
# alternatives); the tree's own timers that reach the network stay off, so
# that the boot is quiet.
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/|.*//; s/(.*//; s/ //g' | paste -sd, -)
timeout --kill-after=10 600 debootstrap --variant=minbase --include="systemd,systemd-sysv,dbus,$depends" \
  bookworm "$tree" http://deb.debian.org/debian >"$work/debootstrap.log" 2>&1 ||
  skip "debootstrap could not make a tree: $(tail -n 1 "$work/debootstrap.log")"
cp "$deb" "$tree/root/quorvel.deb"

cat >"$tree/root/cycle.sh" <<'EOF'
#!/bin/sh
# Runs once at boot: every line of the outcome goes to /root/cycle.out, the
# last one "ok" or "fail: WHAT".
exec >/root/cycle.out 2>&1
timer=quorvel-textfile.timer
service=quorvel-textfile.service
exporter=quorvel-exporter.service
textfile=/var/lib/prometheus/node-exporter/quorvel.prom
fail() { echo "fail: $*"; systemctl poweroff; exit 1; }
is() { [ "$(systemctl "$1" "$2" 2>/dev/null)" = "$3" ] || fail "$4: $2 is $(systemctl "$1" "$2" 2>&1), not $3"; }
# What prometheus-node-exporter would have made.
mkdir -p /var/lib/prometheus/node-exporter

dpkg -i /root/quorvel.deb || fail "dpkg -i"
is is-enabled $timer disabled "installed"
is is-active $timer inactive "installed"
systemctl enable --now $timer || fail "systemctl enable --now"
systemctl enable $exporter || fail "systemctl enable $exporter"
systemctl start $service || fail "the service: $(journalctl -q -u $service --no-pager | tail -n 3)"
head -n 1 $textfile | grep -q "^# HELP quorvel_open_fds " || fail "the textfile holds: $(head -c 200 $textfile)"
grep -q '^quorvel_open_fds{pid="1",comm="systemd"} ' $textfile || fail "systemd is not in the textfile"
[ "$(stat -c '%U %a' $textfile)" = "root 644" ] || fail "the textfile is $(stat -c '%U %a' $textfile)"
[ ! -e /var/lib/prometheus/node-exporter/.quorvel.prom.new ] || fail "the new file stayed"

dpkg -i /root/quorvel.deb || fail "dpkg -i over itself"
is is-active $timer active "installed over itself"

dpkg -r quorvel || fail "dpkg -r"
is is-active $timer inactive "removed"
is is-active $service inactive "removed"
is is-enabled $timer masked "removed"
is is-enabled $exporter masked "removed"
[ ! -e $textfile ] || fail "removed, the textfile is left"

dpkg -i /root/quorvel.deb || fail "dpkg -i after the removal"
is is-enabled $timer enabled "back after a removal"
is is-enabled $exporter enabled "back after a removal"
is is-active $timer active "back after a removal"

dpkg -P quorvel || fail "dpkg -P"
left=$(find /etc/systemd/system /var/lib/systemd -name 'quorvel*')
[ -z "$left" ] || fail "purged, left: $left"
echo ok
systemctl poweroff
EOF
chmod 0755 "$tree/root/cycle.sh"
cat >"$tree/etc/systemd/system/cycle.service" <<'EOF'
[Unit]
Description=The quorvel package's life cycle
After=multi-user.target
[Service]
Type=oneshot
ExecStart=/root/cycle.sh
[Install]
WantedBy=multi-user.target
EOF
mkdir -p "$tree/etc/systemd/system/multi-user.target.wants"
ln -s /etc/systemd/system/cycle.service "$tree/etc/systemd/system/multi-user.target.wants/"
for unit in apt-daily.timer apt-daily-upgrade.timer; do ln -sf /dev/null "$tree/etc/systemd/system/$unit"; done

# Not registered with a machine manager (the host need not run systemd);
# the boot ends with the script's poweroff, or at the time limit.
timeout --kill-after=10 300 systemd-nspawn --quiet --directory="$tree" --boot --register=no --keep-unit \
  --private-network --console=pipe >"$work/boot.log" 2>&1 </dev/null ||
  fail "the boot ended badly: $(tail -n 3 "$work/boot.log")"
[ -f "$tree/root/cycle.out" ] || fail "the cycle did not run: $(tail -n 3 "$work/boot.log")"
[ "$(tail -n 1 "$tree/root/cycle.out")" = ok ] || fail "$(tail -n 20 "$tree/root/cycle.out")"
echo "package boot: installed, enabled, run, installed over itself, removed, installed again and purged under systemd"
