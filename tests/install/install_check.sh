#!/usr/bin/env bash
# install_check.sh <build folder> <output folder> <source folder>
# Installs the build into a fresh prefix, checks the files and their validators, moves the
# whole prefix elsewhere and runs the player from there under Xvfb: it shows its icon set and,
# when a broken file is opened, falls back to the jingle in share/gorble-player/.
set -euo pipefail
build=$1
out=$2
src=$3
source "$src/tests/e2e/e2e_lib.sh"

rm -rf "$out" && mkdir -p "$out"
step "install into a fresh prefix"
cmake --install "$build" --prefix "$out/stage" >"$out/install.log"
share="$out/stage/share"
expected=(
  "bin/gorble-player"
  "lib/gorble-player/gorble-decoder"
  "share/gorble-player/Bazzo Gorble.wav"
  "share/applications/gorble-player.desktop"
  "share/metainfo/io.github.gorble.player.metainfo.xml"
  "share/man/man1/gorble-player.1.gz"
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/gorble-player.png")
done
for f in "${expected[@]}"; do
  [ -f "$out/stage/$f" ] || fail "not installed: $f"
done
[ -x "$out/stage/bin/gorble-player" ] || fail "the player is not executable"
[ -x "$out/stage/lib/gorble-player/gorble-decoder" ] || fail "the decoder is not executable"
[ ! -e "$out/stage/bin/gorble-decoder" ] || fail "the decoder is installed into bin/"
[ ! -e "$out/stage/bin/Bazzo Gorble.wav" ] || fail "the jingle is still installed into bin/"
for size in 16 22 24 32 48 64 128 256; do
  got=$(identify -format "%wx%h" "$share/icons/hicolor/${size}x${size}/apps/gorble-player.png")
  [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done
# Drawn for its size: the 16-pixel icon is pixel art in three colours, not a scaled picture.
colours=$(identify -format "%k" "$share/icons/hicolor/16x16/apps/gorble-player.png")
[ "$colours" -eq 3 ] || fail "the 16x16 icon has $colours colours, not 3"

step "desktop-file-validate and appstreamcli find nothing to report"
desktop="$share/applications/gorble-player.desktop"
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
report=$(appstreamcli validate --no-net --no-color \
         "$share/metainfo/io.github.gorble.player.metainfo.xml" 2>&1) \
  || fail "appstreamcli: $report"
echo "$report"
! grep -Eq "^ *(E|W):" <<<"$report" || fail "appstreamcli reports problems"
# The metainfo together with the desktop entry and icons it points to, as a software centre
# reads the installed tree.
report=$(appstreamcli validate-tree --no-net --no-color "$out/stage" 2>&1) \
  || fail "appstreamcli validate-tree: $report"
echo "$report"
# AppStream 1.0 (Debian 13) prefers <developer> to <developer_name>, which AppStream 0.16
# (Debian 12) alone knows; the metainfo keeps the name that both read, and only the two hints
# about that pass.
hints=$(grep -Ev "developer-name-tag-deprecated|developer-info-missing" <<<"$report" || true)
! grep -Eq "^ *(E|W|I):" <<<"$hints" || fail "appstreamcli validate-tree reports: $report"
# The entry's and the metainfo's types are exactly the list the player keeps.
listed=$(grep -v '^#' "$src/packaging/mime-types.list" | grep . | sort | tr '\n' ';')
entry=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | grep . | sort | tr '\n' ';')
[ "$entry" = "$listed" ] || fail "MimeType= is $entry, the list is $listed"
meta=$(grep -o '<mediatype>[^<]*' "$share/metainfo/io.github.gorble.player.metainfo.xml" \
       | sed 's/<mediatype>//' | sort | tr '\n' ';')
[ "$meta" = "$listed" ] || fail "the metainfo provides $meta, the list is $listed"
grep -qx "Exec=gorble-player %U" "$desktop" || fail "Exec= is not 'gorble-player %U'"

step "the installation runs from wherever it is moved"
mv "$out/stage" "$out/moved"
start_desktop "$out"
printf 'not a sound at all\n' >"$out/broken.wav"
"$out/moved/bin/gorble-player" >"$out/player.log" 2>&1 &
pid=$!
pids+=("$pid")
main=$(wait_window "^Bazzo Gorble's Media Player\$")
splash=$(wait_splash)

step "WM_CLASS is the desktop entry's StartupWMClass; the windows carry every icon size"
class=$(sed -n 's/^StartupWMClass=//p' "$out/moved/share/applications/gorble-player.desktop")
xprop -id "$main" WM_CLASS | grep -q "= \"[^\"]*\", \"$class\"\$" \
  || fail "WM_CLASS is $(xprop -id "$main" WM_CLASS), the entry says $class"
# Without -len xprop cuts the property short after the first few sizes.
icons=$(xprop -len 4000000 -id "$main" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' || true)
for size in 16 22 24 32 48 64 128 256; do
  grep -q "Icon ($size x $size)" <<<"$icons" || fail "no ${size}x${size} icon in _NET_WM_ICON"
done

step "a broken file falls back to the jingle in share/gorble-player/"
wait_gone "$splash" 6
click_client "$main" $((8 + 28 * 4 + 14)) 34
chooser=$(wait_window "^Bazzo Gorble's - Select A File\$")
type_into "$chooser" "$out/broken.wav"
error=$(wait_window "^Error!\$")
close_shown_window "$error" "$out/error"
# The second error window comes after the jingle has opened.
error=$(wait_window "^Error!\$")
close_window "$error"
wait_gone "$error" 5
wait_title "$main" "^Bazzo Gorble's - Bazzo Gorble.wav\$"
shoot "$out/fallback.png"

step "a song opens through the decoder in lib/gorble-player/, the one waiting beside it too"
sox -n -r 44100 -c 2 -b 16 "$out/tone.wav" synth 2 sine 440 vol 0.3
ffmpeg -loglevel error -y -i "$out/tone.wav" -b:a 128k "$out/tone.mp3"
click_client "$main" $((8 + 28 * 4 + 14)) 34
chooser=$(wait_window "^Bazzo Gorble's - Select A File\$")
type_into "$chooser" "$out/tone.mp3"
wait_title "$main" "^Bazzo Gorble's - tone.mp3\$"
helpers=$(for child in $(pgrep -P "$pid"); do readlink "/proc/$child/exe" || true; done)
grep -qxF "$out/moved/lib/gorble-player/gorble-decoder" <<<"$helpers" \
  || fail "no decoder of the moved installation runs beside the player: $helpers"
close_window "$main"
wait_exit "$pid" 10
echo "install: all steps passed"
