#!/usr/bin/env bash
# The Debian package's life in a root of its own, as dpkg --root installs
# it (into a tree being built, for one): installed, its units enabled by the
# user, installed again over itself, removed, installed again, purged. Real
# dpkg, deb-systemd-helper and `systemctl --root`; the maintainer scripts
# run outside a chroot with DPKG_ROOT set, as dpkg runs them for a root
# without a shell of its own, and must touch nothing outside it. The same
# under a running systemd is package_boot.sh.
# Usage: package_life_cycle.sh DEB (as root; touches nothing outside its root)
set -euo pipefail
deb=$(realpath "$1")
bounded() { timeout --kill-after=10 "$@"; }
fail() { echo "package life cycle: $*" >&2; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info" "$root/var/lib/prometheus/node-exporter"
touch "$root/var/lib/dpkg/status"
# The root has no libc6 of its own to satisfy the dependencies.
package() {
  bounded 120 dpkg --root="$root" --log="$root/dpkg.log" --force-script-chrootless --force-depends "$@" \
    >"$root/dpkg.out" 2>&1 || fail "dpkg $*: $(cat "$root/dpkg.out")"
}
# The units a user may enable: the timer and the exporter.
units="quorvel-textfile.timer quorvel-exporter.service"
# shellcheck disable=SC2086  # the unit names, one word each
state() { systemctl --root="$root" is-enabled $units 2>/dev/null | paste -sd ' ' || true; }
textfiles=$root/var/lib/prometheus/node-exporter

package -i "$deb"
[ "$(state)" = "disabled disabled" ] || fail "installed, the units are $(state), not disabled"
# shellcheck disable=SC2086
bounded 60 systemctl --quiet --root="$root" enable $units 2>/dev/null
[ "$(state)" = "enabled enabled" ] || fail "enabled, the units are $(state)"
# What the service leaves for the collector.
echo "# a scan" >"$textfiles/quorvel.prom"

package -i "$deb"
[ "$(state)" = "enabled enabled" ] || fail "installed again, the units are $(state), not enabled"

package -r quorvel
[ ! -e "$textfiles/quorvel.prom" ] || fail "removed, the textfile is left for the collector"
[ "$(state)" = "masked masked" ] || fail "removed, the units are $(state), not masked"
# Only the conffiles stay until the purge.
conffiles=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles 2>/dev/null || true)
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\.||' | while read -r f; do
  if grep -qx "$f" <<<"$conffiles"; then
    [ -e "$root$f" ] || fail "removed, the conffile $f is gone"
  else
    [ ! -e "$root$f" ] || fail "removed, $f is left"
  fi
done

# A removal keeps the user's choice, as it keeps configuration.
package -i "$deb"
[ "$(state)" = "enabled enabled" ] || fail "back after a removal, the units are $(state), not enabled"

package -P quorvel
left=$(cd "$root" && find etc var/lib/systemd usr -mindepth 1 ! -type d 2>/dev/null || true)
[ -z "$left" ] || fail "purged, left: $left"
echo "package life cycle: installed, enabled, reinstalled, removed, reinstalled and purged under dpkg --root"
