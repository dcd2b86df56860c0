#!/usr/bin/env bash
# e2e.sh <player executable> <output folder>
# Starts an X server, a window manager and a sound server with a silent sink, runs the player
# and works it as a person would: mouse clicks and typing, screenshots checked for what they
# must show.
set -euo pipefail
player=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"

rm -rf "$out" && mkdir -p "$out"
start_desktop "$out"
sox -n -r 44100 -c 2 -b 16 "$out/tone one.wav" synth 6 sine 440 vol 0.3

start=$(date +%s.%N)
"$player" >"$out/player.log" 2>&1 &
pid=$!
main=$(wait_window "^Bazzo Gorble's Media Player\$")

step "the main window folds to 271 x 51 with the splash above it"
wait_client_size "$main" 271 51
splash=$(wait_splash)
expect_client_size "$splash" 568 375
shoot "$out/01-start.png"
expect_above "$splash" "$main"

step "the splash goes a little after 2.5 s"
wait_gone "$splash" 6
elapsed=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
echo "splash gone after ${elapsed}s"
awk -v e="$elapsed" 'BEGIN { exit !(e >= 2.0) }' || fail "splash gone too early (${elapsed}s)"
shoot "$out/02-folded.png"

step "eject opens the chooser; a WAV typed into it opens"
click_client "$main" $((8 + 28 * 4 + 14)) 34
chooser=$(wait_window "^Bazzo Gorble's - Select A File\$")
shoot "$out/03-chooser.png"
type_into "$chooser" "$out/tone one.wav"
wait_title "$main" "^Bazzo Gorble's - tone one.wav\$"

step "play: the progress bar moves"
click_client "$main" $((8 + 14)) 34
sleep 1
shoot_client "$main" "$out/04-playing-a.png"
sleep 1.5
shoot_client "$main" "$out/05-playing-b.png"
expect_region_changed "$out/04-playing-a.png" "$out/05-playing-b.png" 5 7 260 10
expect_blue_fill "$out/05-playing-b.png" 5 7 260 10

source "$here/e2e_panels.sh"

step "closing the main window ends the program with status 0"
close_window "$main"
wait_exit "$pid" 10
echo "e2e: all steps passed"
