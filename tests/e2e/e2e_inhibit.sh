#!/usr/bin/env bash
# e2e_inhibit.sh <player executable> <gorble-saver-state executable> <output folder>
# The built player and the X server's screen saver, with no session service at all: under Xvfb
# with openbox, PulseAudio and the saver set to come on after 3 s (`xset s 3`), a movie that
# plays keeps the saver off, read back from the server (MIT-SCREEN-SAVER's QueryInfo, through
# gorble-saver-state); the saver comes on again within 6 s of Stop, of the movie's end and of
# the player's death. A sound alone lets it come on. Files by ffmpeg and sox.
set -euo pipefail
player=$1
saver=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e_lib.sh
source "$here/e2e_lib.sh"

rm -rf "$out" && mkdir -p "$out"
start_desktop "$out"
unset DBUS_SESSION_BUS_ADDRESS
failed=()
note() { echo "FAILED: $*"; failed+=("$*"); }

ffmpeg -loglevel error -f lavfi -i "testsrc=size=160x120:rate=25:duration=14" \
  -f lavfi -i "sine=frequency=440:duration=14" -c:v mjpeg -c:a pcm_s16le "$out/long.avi"
ffmpeg -loglevel error -f lavfi -i "testsrc=size=160x120:rate=25:duration=4" \
  -f lavfi -i "sine=frequency=440:duration=4" -c:v mjpeg -c:a pcm_s16le "$out/short.avi"
sox -n -r 44100 -c 2 -b 16 "$out/tone.wav" synth 14 sine 440 vol 0.3
xset s 3 0

state() { "$saver" | cut -d' ' -f1; }

# saver_stays_off <seconds>: the saver is read back every 0.25 s; prints how often it was on.
saver_stays_off() {
  local on=0
  for _ in $(seq $(($1 * 4))); do
    [ "$(state)" = on ] && on=$((on + 1))
    sleep 0.25
  done
  echo "$on"
}

# saver_comes_on <what> <bound s>: the saver comes on within the bound, measured from now.
saver_comes_on() {
  local from shown=""
  from=$(date +%s.%N)
  for _ in $(seq $(($2 * 10 + 20))); do
    [ "$(state)" = on ] && { shown=$(date +%s.%N); break; }
    sleep 0.1
  done
  if [ -z "$shown" ]; then
    note "the saver comes on within $2 s of $1 (not within $(($2 + 2)) s)"
    return
  fi
  local took
  took=$(awk -v a="$from" -v b="$shown" 'BEGIN { printf "%.2f", b - a }')
  echo "$1 to the saver on: $took s (bound $2 s)"
  awk -v t="$took" -v b="$2" 'BEGIN { exit !(t <= b) }' || note "the saver on $took s after $1"
}

# Starts the player on a file as a file manager would and waits for it to play it, then
# counts as input (the saver's time starts again) from there.
play() {
  "$player" "$out/$1" >"$out/player-$1.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  main=$(wait_window "^Bazzo Gorble's - $1\$" 150)
  for _ in $(seq 100); do
    pactl list sink-inputs 2>/dev/null | grep -q "Corked: no" && break
    sleep 0.1
  done
  xdotool mousemove 1000 700
  echo "$1 plays; the saver is $(state)"
}

quit() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

step "the saver comes on after 3 s by itself"
xdotool mousemove 1000 760
saver_comes_on "the last input" 4

step "a sound plays: the screen may blank"
play tone.wav
saver_comes_on "the sound's start" 4
quit

step "a movie plays for 10 s: the saver stays off"
play long.avi
on=$(saver_stays_off 10)
echo "the saver read back on $on times of 40 while the movie played"
[ "$on" = 0 ] || note "the saver came on while the movie played ($on of 40 readings)"
shoot "$out/movie.png"
step "Stop: the saver comes on again"
click_client "$main" $((8 + 28 + 14)) 34
xdotool mousemove 1000 700
saver_comes_on "Stop" 6
quit

step "a movie plays to its end: the saver comes on again"
play short.avi
on=$(saver_stays_off 3)
[ "$on" = 0 ] || note "the saver came on while the short movie played ($on of 12 readings)"
for _ in $(seq 50); do
  pactl list sink-inputs 2>/dev/null | grep -q "Corked: yes" && break
  sleep 0.1
done
saver_comes_on "the movie's end (its stream held)" 6
quit

step "the player dies while a movie plays: the saver comes on again"
play long.avi
on=$(saver_stays_off 4)
[ "$on" = 0 ] || note "the saver came on while the movie played ($on of 16 readings)"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
saver_comes_on "the player's death" 6

if [ "${#failed[@]}" -gt 0 ]; then
  echo "checks that failed (${#failed[@]}):"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "e2e inhibit: all checks passed"
