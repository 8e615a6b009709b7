#!/usr/bin/env bash
# The packages as users get them: the Debian package from a window build
# with Debian's build flags, checked by lintian, taken through its life in a
# root of its own and under a booted systemd (as root), installed, used and
# purged again (as root, and only where no quorvel package is installed
# already); then the Windows zip from build-win. Every step is bounded in
# time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
bounded() { timeout --kill-after=10 "$@"; }
fail() { echo "package: $*" >&2; exit 1; }

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cmake -S . -B build-deb -DQUORVEL_TESTS=OFF -DQUORVEL_WINDOW=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
bounded 600 cmake --build build-deb -j "$jobs"
name_version=$(build-deb/quorvel --version)
version=${name_version#quorvel }
rm -f build-deb/quorvel_*.deb
(cd build-deb && bounded 300 cpack -G DEB)
deb=build-deb/quorvel_${version}_amd64.deb
[ -f "$deb" ] || fail "no $deb"

bounded 300 lintian --fail-on error --info "$deb"

# The program opens libmicrohttpd (for --listen, which the packaged
# exporter serves) and libbpf and libdw (for --trace) itself, where
# dpkg-shlibdeps cannot see them: the package depends on the first and
# recommends the others, each by the package that holds it here.
owner() {
  local file
  file=$(ldconfig -p | awk -v n="$1" '$1 == n && /x86-64/ { print $NF; exit }')
  [ -n "$file" ] || fail "ldconfig does not know $1"
  dpkg-query -S "$(readlink -f "$file")" | sed 's/[:,].*//'
}
fields() { dpkg-deb -f "$deb" "$1" | tr ',' '\n' | sed 's/(.*//; s/ //g'; }
fields Depends | grep -qx "$(owner libmicrohttpd.so.12)" || fail "Depends: $(dpkg-deb -f "$deb" Depends)"
for soname in libbpf.so.1 libdw.so.1; do
  fields Recommends | grep -qx "$(owner $soname)" || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
done
fields Depends | grep -qxE "libbpf.*|libdw.*" && fail "Depends names the tracer's libraries: $(dpkg-deb -f "$deb" Depends)"
groff_words=$(groff -ww -z -man dist/quorvel.1 2>&1)
[ -z "$groff_words" ] || fail "groff: $groff_words"

# `cmake --install` of the test build: exactly these files, under the
# prefix and DESTDIR given, and no tests among them.
stage=$(mktemp -d)
DESTDIR=$stage bounded 120 cmake --install build --prefix /opt/quorvel >/dev/null
installed=$(cd "$stage/opt/quorvel" && find . -type f | sort | tr '\n' ' ')
grep -q "^ExecStart=/opt/quorvel/bin/quorvel " "$stage/opt/quorvel/lib/systemd/system/quorvel-textfile.service" ||
  fail "the installed service does not start the installed program"
rm -rf "$stage"
expected="./bin/quorvel ./lib/systemd/system/quorvel-exporter.service \
./lib/systemd/system/quorvel-textfile.service ./lib/systemd/system/quorvel-textfile.timer \
./share/applications/quorvel.desktop ./share/bash-completion/completions/quorvel \
./share/doc/quorvel/README.md ./share/doc/quorvel/copyright \
./share/fish/vendor_completions.d/quorvel.fish ./share/man/man1/quorvel.1 \
./share/zsh/vendor-completions/_quorvel "
[ "$installed" = "$expected" ] || fail "cmake --install gave: $installed"

if [ "$(id -u)" -eq 0 ]; then
  bash tests/package_life_cycle.sh "$deb"
  bash tests/package_boot.sh "$deb"
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "package: not root, the package is not installed"
elif dpkg-query -W -f='${Status}' quorvel 2>/dev/null | grep -q "ok installed"; then
  echo "package: a quorvel package is installed already and is left alone"
else
  # What the package puts on the system, to check afterwards that it is gone.
  files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\.||')
  # deb-systemd-helper keeps its state in folders it makes when it first
  # needs them; the ones it makes for us go with the package.
  new_state=""
  for d in /var/lib/systemd/deb-systemd-helper-enabled /var/lib/systemd/deb-systemd-helper-masked; do
    [ -e "$d" ] || new_state="$new_state $d"
  done
  trap 'dpkg -P quorvel >/dev/null 2>&1 || true' EXIT
  bounded 120 dpkg -i "$deb"
  [ "$(quorvel --version)" = "$name_version" ] || fail "installed: $(quorvel --version)"
  [ "$(man -w quorvel)" = /usr/share/man/man1/quorvel.1.gz ] || fail "man -w: $(man -w quorvel)"
  MANPAGER=cat bounded 60 man quorvel | grep -q "find the processes that hold" || fail "man quorvel"
  # Each shell finds its completion where it looks by itself.
  bounded 60 bash --norc -c 'source /usr/share/bash-completion/bash_completion
    _completion_loader quorvel; COMP_WORDS=(quorvel --th); COMP_CWORD=1
    _quorvel quorvel --th quorvel; [ "${COMPREPLY[*]}" = --theme ]' || fail "bash completion"
  if command -v zsh >/dev/null; then
    # compinit writes its dump beside the name given and moves it over that
    # name, so the dump goes to a directory of our own, never /dev/null.
    zdump=$(mktemp -d)
    ZDUMP=$zdump/zcompdump bounded 60 zsh -fc 'autoload -Uz compinit; compinit -u -d "$ZDUMP"
      [[ $_comps[quorvel] == _quorvel ]]' || fail "zsh completion"
    rm -rf "$zdump"
  fi
  if command -v fish >/dev/null; then
    [ "$(bounded 60 fish -c 'complete -C "quorvel --th"' | cut -f1)" = --theme ] ||
      fail "fish completion"
  fi
  bounded 60 systemd-analyze verify /usr/lib/systemd/system/quorvel-textfile.service \
    /usr/lib/systemd/system/quorvel-textfile.timer /usr/lib/systemd/system/quorvel-exporter.service
  grep -qx 'LISTEN=127.0.0.1:9863' /etc/default/quorvel-exporter || fail "no exporter defaults"
  dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles | grep -qx /etc/default/quorvel-exporter ||
    fail "the exporter's defaults are no conffile"
  # A removal would leave the timer masked on this machine, and the
  # exporter's defaults (a conffile) in place: purge.
  bounded 120 dpkg -P quorvel
  trap - EXIT
  for d in $new_state; do rmdir "$d" 2>/dev/null || true; done
  dpkg-query -W -f='${Status}' quorvel 2>/dev/null | grep -q "ok installed" && fail "still installed"
  for f in $files /etc/systemd/system/quorvel-textfile.timer \
    /var/lib/systemd/deb-systemd-helper-enabled/quorvel-textfile.timer.dsh-also \
    /var/lib/systemd/deb-systemd-helper-masked/quorvel-textfile.timer $new_state; do
    [ ! -e "$f" ] || fail "left behind: $f"
  done
  [ ! -e /usr/share/doc/quorvel ] || fail "left behind: /usr/share/doc/quorvel"
fi

# The Windows zip: the program and its two texts, nothing else.
[ -f build-win/CMakeCache.txt ] || cmake -S . -B build-win --toolchain cmake/mingw-w64.cmake
bounded 600 cmake --build build-win -j "$jobs" --target quorvel
rm -f build-win/quorvel-*.zip
(cd build-win && bounded 300 cpack -G ZIP)
zip=build-win/quorvel-${version}-win64.zip
listed=$(cmake -E tar tf "$zip" | grep -v '/$' | sort | tr '\n' ' ')
top=quorvel-${version}-win64
[ "$listed" = "$top/LICENSE $top/README.md $top/quorvel.exe " ] || fail "$zip holds: $listed"
echo "package: $deb and $zip are good"
