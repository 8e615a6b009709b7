#!/usr/bin/env bash
# The Debian package's life beside systemd, in a root of its own: installed,
# its timer enabled by the user, the service's steps run as a user without
# privileges, installed again over itself, removed, installed again, purged.
# Real dpkg, deb-systemd-helper and `systemctl --root`; the maintainer
# scripts run outside a chroot with DPKG_ROOT set, as dpkg runs them for a
# root without a shell of its own. Stopping a running timer needs a booted
# systemd, which a build machine is not: the scripts ask systemd only where
# /run/systemd/system says it runs, and never for another root.
# Usage: package_life_cycle.sh DEB (as root; touches nothing outside its root)
set -euo pipefail
deb=$(realpath "$1")
bounded() { timeout --kill-after=10 "$@"; }
fail() { echo "package life cycle: $*" >&2; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
# The service's user must reach the program inside.
chmod 0755 "$root"
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info" "$root/var/lib/prometheus/node-exporter"
touch "$root/var/lib/dpkg/status"
# The root has no libc6 of its own to satisfy the dependencies; the program
# runs on the machine's.
package() {
  bounded 120 dpkg --root="$root" --log="$root/dpkg.log" --force-script-chrootless --force-depends "$@" \
    >"$root/dpkg.out" 2>&1 || fail "dpkg $*: $(cat "$root/dpkg.out")"
}
timer=quorvel-textfile.timer
state() { systemctl --root="$root" is-enabled "$timer" 2>/dev/null || true; }
textfiles=$root/var/lib/prometheus/node-exporter

package -i "$deb"
[ "$(state)" = disabled ] || fail "installed, the timer is $(state), not disabled"
bounded 60 systemctl --quiet --root="$root" enable "$timer" 2>/dev/null
[ "$(state)" = enabled ] || fail "enabled, the timer is $(state)"

# The service's steps as systemd takes them: the command as a user of its
# own without capabilities, its output into the file systemd opens, root's
# rename into the collector's folder.
unit=$root/usr/lib/systemd/system/quorvel-textfile.service
in_root() { sed "s|/usr/bin/quorvel|$root/usr/bin/quorvel|; s|/var/lib/prometheus|$root/var/lib/prometheus|g"; }
command=$(sed -n 's/^ExecStart=//p' "$unit" | in_root)
output=$(sed -n 's/^StandardOutput=truncate://p' "$unit" | in_root)
post=$(sed -n 's/^ExecStartPost=+//p' "$unit" | in_root)
[ -n "$command" ] && [ -n "$output" ] && [ -n "$post" ] || fail "the service's steps are not all in $unit"
grep -qx "DynamicUser=yes" "$unit" || fail "the service does not run as a user of its own"
# shellcheck disable=SC2086  # the unit's command line, split into words as systemd splits it
bounded 60 setpriv --reuid=61184 --regid=61184 --clear-groups --inh-caps=-all --bounding-set=-all \
  $command >"$output" || fail "the service's command failed"
# shellcheck disable=SC2086
bounded 60 $post || fail "the service's rename failed"
head -n 1 "$textfiles/quorvel.prom" | grep -q "^# HELP quorvel_open_fds " || fail "no textfile written"
[ "$(stat -c %a "$textfiles/quorvel.prom")" = 644 ] || fail "the textfile is not readable to the collector"

package -i "$deb"
[ "$(state)" = enabled ] || fail "installed again, the timer is $(state), not enabled"

package -r quorvel
[ ! -e "$textfiles/quorvel.prom" ] || fail "removed, the textfile is left for the collector"
[ "$(state)" = masked ] || fail "removed, the timer is $(state), not masked"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\.||' | while read -r f; do
  [ ! -e "$root$f" ] || fail "removed, $f is left"
done

# A removal keeps the user's choice, as it keeps configuration.
package -i "$deb"
[ "$(state)" = enabled ] || fail "back after a removal, the timer is $(state), not enabled"

package -P quorvel
left=$(cd "$root" && find etc var/lib/systemd usr -mindepth 1 ! -type d 2>/dev/null || true)
[ -z "$left" ] || fail "purged, left: $left"
echo "package life cycle: installed, enabled, run, reinstalled, removed, reinstalled and purged"
