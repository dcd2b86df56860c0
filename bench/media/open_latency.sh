#!/usr/bin/env bash
# open_latency.sh <gorble-player> [rounds]
# How long the player takes from Return in its file chooser to the file's name in the main
# window's caption, on a desktop of its own (Xvfb, openbox, a PulseAudio null sink), next to
# gst-launch-1.0's preroll of the same files. Prints medians in milliseconds; a figure, not a
# test. Needs xdotool, xprop, sox and ffmpeg.
set -euo pipefail
player=$(realpath "$1")
rounds=${2:-7}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
source "$here/../../tests/e2e/e2e_lib.sh"
trap 'cleanup; rm -rf "$work"' EXIT

now_ms() { date +%s%3N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

start_desktop "$work"
sox -n -r 44100 -c 2 -b 16 "$work/song a.wav" synth 20 sine 440 vol 0.3
ffmpeg -loglevel error -y -i "$work/song a.wav" -b:a 128k "$work/song b.mp3"
files=("$work/song a.wav" "$work/song b.mp3")

# gst-launch prints a line as the pipeline starts to preroll and one when it has.
preroll_ms() {
  local uri t0="" line
  uri="file://$(printf '%s' "$1" | sed 's/ /%20/g')"
  while IFS= read -r line; do
    case $line in
      "Setting pipeline to PAUSED"*) t0=$(now_ms) ;;
      "Pipeline is PREROLLED"*) echo $(($(now_ms) - t0)); break ;;
    esac
  done < <(timeout 10 stdbuf -oL gst-launch-1.0 playbin "uri=$uri" 2>&1)
}

"$player" >"$work/player.log" 2>&1 &
pids+=($!)
main=$(wait_window "^Bazzo Gorble's Media Player\$")
sleep 4 # the splash goes
xprop -spy -id "$main" WM_NAME | while IFS= read -r line; do echo "$(now_ms) $line"; done \
  >"$work/titles" &
pids+=($!)

# Opens one file through the chooser; prints the milliseconds from Return to its caption.
open_ms() {
  local name t0 chooser seen skip
  name=$(basename "$1")
  click_client "$main" $((8 + 28 * 4 + 14)) 34
  chooser=$(wait_window "^Bazzo Gorble's - Select A File\$")
  xdotool windowactivate --sync "$chooser" 2>/dev/null || true
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 5 "$1"
  sleep 0.2
  skip=$(($(wc -l <"$work/titles") + 1))
  t0=$(now_ms)
  xdotool key Return
  for _ in $(seq 500); do
    seen=$(tail -n +"$skip" "$work/titles" | grep -aF -- "- $name\"" | head -n 1 |
      cut -d' ' -f1) || true
    [ -n "$seen" ] && { echo $((seen - t0)); return; }
    sleep 0.01
  done
  fail "no caption for $name"
}

# The two files take turns, so that every open changes the caption.
for _ in $(seq "$rounds"); do
  for i in 0 1; do
    open_ms "${files[$i]}" >>"$work/player$i.ms"
    preroll_ms "${files[$i]}" >>"$work/launch$i.ms"
  done
done
for i in 0 1; do
  p=$(median <"$work/player$i.ms")
  g=$(median <"$work/launch$i.ms")
  printf '%-12s Return to caption %5d ms   gst-launch preroll %5d ms   ratio %s\n' \
    "$(basename "${files[$i]}")" "$p" "$g" \
    "$(awk -v a="$p" -v b="$g" 'BEGIN { printf "%.2f", b ? a / b : 0 }')"
done
