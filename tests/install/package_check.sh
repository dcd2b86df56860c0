#!/usr/bin/env bash
# package_check.sh <build folder> <output folder> <source folder>
# Builds the Debian package with CPack and reads it back: its control fields, its Depends (the
# libraries dpkg-shlibdeps found and what the player loads at run time), its files; then lintian.
set -euo pipefail
build=$1
out=$2
src=$3
step() { echo "--- $*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$out" && mkdir -p "$out"
step "cpack -G DEB"
cpack -G DEB -B "$out" --config "$build/CPackConfig.cmake" >"$out/cpack.log" 2>&1 \
  || { cat "$out/cpack.log"; fail "cpack failed"; }
debs=("$out"/gorble-player_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single package in $out"
deb=${debs[0]}
echo "$deb"

step "control fields"
field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n 's/^project(GorblePlayer VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ "$(field Package)" = gorble-player ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "Version is $(field Version), not $version-1"
[ "$(field Section)" = sound ] || fail "Section is $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is wrong"
dpkg-deb -f "$deb" Description | sed -n 2p | grep -q . || fail "no long description"
depends=$(field Depends)
echo "Depends: $depends"
names=$(sed 's/, /\n/g' <<<"$depends" | sed 's/ (.*//')
# The packages that hold the libraries the player links, as this release names them (Debian 13
# renamed some, libqt6core6 to libqt6core6t64 for one).
owner() { # soname -> the installed package that holds it
  local lib
  lib=$(ldconfig -p | awk -v so="$1" '$1 == so && /x86-64|64bit/ { print $NF; exit }')
  lib=$(readlink -f "$lib")
  # dpkg may know the file by its name before /lib became /usr/lib.
  { dpkg -S "$lib" 2>/dev/null || dpkg -S "${lib#/usr}"; } | sed 's/:.*//' | head -n1
}
libs=()
for so in libc.so.6 libstdc++.so.6 libQt6Core.so.6 libQt6Gui.so.6 libQt6Widgets.so.6 \
          libgstreamer-1.0.so.0 libgstpbutils-1.0.so.0 libxcb-screensaver.so.0; do
  libs+=("$(owner "$so")")
done
echo "library packages of this release: ${libs[*]}"
# From dpkg-shlibdeps (with versions) and from the run-time list.
for pkg in "${libs[@]}" \
           qt6-qpa-plugins gstreamer1.0-plugins-base gstreamer1.0-plugins-good \
           gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav \
           gstreamer1.0-x gstreamer1.0-pulseaudio timgm6mb-soundfont fonts-dejavu-core \
           fonts-comic-neue; do
  grep -qxF "$pkg" <<<"$names" || fail "Depends lacks $pkg"
done
grep -Eq "${libs[4]} \(>= [0-9]" <<<"$depends" || fail "no shlibs versions in Depends"
# Qt's Wayland platform, for a Wayland session without XWayland.
[ "$(field Recommends)" = qt6-wayland ] || fail "Recommends is '$(field Recommends)'"

step "files"
dpkg-deb -c "$deb" | tee "$out/contents.txt"
files=$(awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' "$out/contents.txt")
expected=(
  "./usr/bin/gorble-player"
  "./usr/lib/gorble-player/gorble-decoder"
  "./usr/share/gorble-player/Bazzo Gorble.wav"
  "./usr/share/applications/gorble-player.desktop"
  "./usr/share/metainfo/io.github.gorble.player.metainfo.xml"
  "./usr/share/man/man1/gorble-player.1.gz"
  "./usr/share/doc/gorble-player/copyright"
  "./usr/share/doc/gorble-player/changelog.Debian.gz"
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/gorble-player.png")
done
for f in "${expected[@]}"; do
  grep -qxF "$f" <<<"$files" || fail "the package lacks $f"
done
# Nothing but the program's own files and their folders; all owned by root.
unexpected=$(grep -v '/$' <<<"$files" | grep -vxF -f <(printf '%s\n' "${expected[@]}") || true)
[ -z "$unexpected" ] || fail "unexpected files in the package: $unexpected"
! awk '{ print $2 }' "$out/contents.txt" | grep -vqx "root/root" || fail "files not owned by root"
dpkg-deb -x "$deb" "$out/root"
file_type=$(readelf -S "$out/root/usr/bin/gorble-player" | grep -c '\.debug_' || true)
[ "$file_type" -eq 0 ] || fail "the packaged player is not stripped"
file_type=$(readelf -S "$out/root/usr/lib/gorble-player/gorble-decoder" | grep -c '\.debug_' || true)
[ "$file_type" -eq 0 ] || fail "the packaged decoder is not stripped"

step "lintian"
lintian --tag-display-limit 0 --fail-on error "$deb" | tee "$out/lintian.txt" \
  || fail "lintian reports errors"
echo "package: all steps passed"
