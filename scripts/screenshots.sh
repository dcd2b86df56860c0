#!/usr/bin/env bash
# Makes the README's and the AppStream file's screenshots again from the real player:
# scripts/screenshots.sh [build folder]  (default build/; build it first)
# Runs the player under Xvfb with openbox and a silent sound server, works it with xdotool and
# writes docs/folded.png, docs/mascot.png, docs/error.png and docs/about.png, window frames
# included.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build}
player="$root/$build/gorble-player"
[ -x "$player" ] || { echo "no player at $player: build it first" >&2; exit 1; }
out=$(mktemp -d)
source "$root/tests/e2e/e2e_lib.sh"
trap 'cleanup; rm -rf "$out"' EXIT

# The window with openbox's frame around it, as a person sees it; small palette PNG.
shoot_framed() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  sleep 0.3
  import -window "$1" -frame "$out/shot.png"
  convert "$out/shot.png" -strip -colors 255 "PNG8:$2"
  echo "$2: $(identify -format '%wx%h' "$2"), $(stat -c %s "$2") bytes"
}

start_desktop "$out"
sox -n -r 44100 -c 2 -b 16 "$out/Gorble Groove.wav" synth 20 sine 330 vol 0.3
printf 'not a sound at all\n' >"$out/Mystery Tape.mp3"
"$player" >"$out/player.log" 2>&1 &
pid=$!
pids+=("$pid")
main=$(wait_window "^Bazzo Gorble's Media Player\$")
splash=$(wait_splash)
wait_gone "$splash" 6

step "folded, playing a file"
click_client "$main" $((8 + 28 * 4 + 14)) 34
chooser=$(wait_window "^Bazzo Gorble's - Select A File\$")
sleep 1
type_into "$chooser" "$out/Gorble Groove.wav"
wait_title "$main" "Gorble Groove.wav"
click_client "$main" $((8 + 14)) 34
sleep 6
shoot_framed "$main" docs/folded.png

step "widened, with the mascot"
click_client "$main" $((8 + 28 * 3 + 14)) 34
wait_client_size "$main" 271 79
click_client "$main" 240 65
wait_client_size "$main" 350 79
sleep 1.3
shoot_framed "$main" docs/mascot.png

step "the error window"
click_client "$main" $((8 + 28 * 4 + 14)) 34
chooser=$(wait_window "^Bazzo Gorble's - Select A File\$")
sleep 1
type_into "$chooser" "$out/Mystery Tape.mp3"
error=$(wait_window "^Error!\$")
sleep 0.5
shoot_framed "$error" docs/error.png
close_window "$error"
# The same window comes back at once for the fallback sound.
sleep 1
error=$(wait_window "^Error!\$")
close_window "$error"
wait_gone "$error" 5

step "the About box"
click_client "$main" 185 65
about=$(wait_window "^About Mad Bazzo Gorble's Media Player\$")
sleep 4
shoot_framed "$about" docs/about.png
click_client "$about" 164 190
wait_gone "$about" 3

close_window "$main"
wait_exit "$pid" 10
