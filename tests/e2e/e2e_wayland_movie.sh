#!/usr/bin/env bash
# e2e_wayland_movie.sh <player executable> <output folder>
# A movie in a Wayland session without XWayland: weston's headless compositor drawing with
# pixman (so that its output can be read back), no DISPLAY, a sound server whose only output
# is a null sink, a private session bus. An AVI written by ffmpeg (colour bars and a tone) on
# the command line plays: its picture shows on the compositor's output (weston-screenshooter,
# which weston offers with --debug), in a window at the movie's size, and its sound reaches
# the server; it goes with the player. Skipped (77) where weston is not installed.
set -euo pipefail
player=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"

command -v weston >/dev/null || { echo "weston is not installed: skipped"; exit 77; }
command -v weston-screenshooter >/dev/null || { echo "no weston-screenshooter: skipped"; exit 77; }
rm -rf "$out" && mkdir -p "$out"
unset DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE WAYLAND_DISPLAY

step "weston without XWayland, a sound server and a session bus"
export XDG_RUNTIME_DIR="$out/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# weston 10 (Debian 12) names its back-ends by file and its renderer by a flag, later releases
# both by a short name.
if [ "$(weston --version | sed -n 's/^weston \([0-9]*\).*/\1/p')" -lt 12 ]; then
  options=(--backend=headless-backend.so --use-pixman)
else
  options=(--backend=headless --renderer=pixman)
fi
weston "${options[@]}" --debug --width=800 --height=600 --socket=wayland-gorble --idle-time=0 \
  >"$out/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/wayland-gorble" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/wayland-gorble" ] || fail "weston did not start: $(cat "$out/weston.log")"
export WAYLAND_DISPLAY=wayland-gorble
pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=silent" --load=module-always-sink >"$out/pulse.log" 2>&1
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$out/bus.txt"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$out/bus.txt")
pids+=("$(sed -n 2p "$out/bus.txt")")
ffmpeg -loglevel error -f lavfi -i "smptebars=size=320x240:rate=25:duration=30" \
  -f lavfi -i "sine=frequency=440:duration=30" -c:v mjpeg -q:v 3 -c:a pcm_s16le "$out/movie.avi"

# shot <file>: the compositor's whole output.
shot() {
  rm -f "$out"/shots/wayland-screenshot-*.png
  mkdir -p "$out/shots"
  (cd "$out/shots" && weston-screenshooter) || fail "weston-screenshooter failed"
  mv "$out"/shots/wayland-screenshot-*.png "$1"
}
# bar <shot> <colour>: the pixels near one of the bars' colours, "<count> <w>x<h>+<x>+<y>" with
# the box that holds them.
bar() {
  convert "$1" -fuzz 12% -fill black +opaque "$2" -fill white -opaque "$2" \
    -format "%[fx:round(mean*w*h)] %@" info:
}
status_is() {
  for _ in $(seq 300); do
    [ "$(playerctl -p gorble status 2>/dev/null || true)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the player is not $1: $(cat "$out/player.log")"
}

step "an AVI on the command line plays: its picture shows, at the movie's size"
"$player" -platform wayland "$out/movie.avi" >"$out/player.log" 2>&1 &
pid=$!
pids+=("$pid")
status_is Playing
sleep 4 # the splash lies above everything for its first 2.5 s
shot "$out/playing.png"
# The upper bars of a 320 x 240 picture: seven, each 46 pixels wide and 160 high; yellow,
# green and red appear nowhere else in it.
for colour in "rgb(191,191,0)" "rgb(0,191,0)" "rgb(191,0,0)"; do
  read -r count box <<<"$(bar "$out/playing.png" "$colour")"
  echo "the bar of $colour on the output: $count pixels within $box"
  w=${box%%x*}
  h=${box#*x}
  h=${h%%+*}
  [ "$count" -gt 5000 ] || fail "the movie's $colour bar does not show ($count pixels)"
  [ "$w" -ge 40 ] && [ "$w" -le 52 ] && [ "$h" -ge 150 ] && [ "$h" -le 170 ] \
    || fail "the $colour bar is $box: the picture is not shown at the movie's size"
done
grep -q "libgstwaylandsink" "/proc/$pid/maps" || fail "the pictures do not go to the Wayland sink"

step "its sound reaches the server"
timeout 4 parec --device=silent.monitor --raw --format=s16le --channels=1 --rate=8000 \
  --latency-msec=20 >"$out/heard.raw" || true
rms=$(sox -t raw -r 8000 -e signed -b 16 -c 1 "$out/heard.raw" -n stat 2>&1 \
  | awk '/RMS +amplitude/ {print $3}')
echo "heard $(stat -c %s "$out/heard.raw") bytes at RMS amplitude $rms"
# ffmpeg's tone is at an eighth of full scale: an RMS amplitude of 0.088.
awk -v r="$rms" 'BEGIN { exit !(r > 0.05) }' || fail "the movie's sound is not heard (RMS $rms)"

step "Quit: the movie's window goes with the player"
gdbus call --session --dest org.mpris.MediaPlayer2.gorble --object-path /org/mpris/MediaPlayer2 \
  --method org.mpris.MediaPlayer2.Quit >/dev/null
wait_exit "$pid" 10
# The compositor takes the window away once it has seen the client go: read back until then.
for _ in $(seq 50); do
  shot "$out/after.png"
  read -r count box <<<"$(bar "$out/after.png" "rgb(191,191,0)" 2>/dev/null)"
  [ "$count" -lt 500 ] && break
  sleep 0.1
done
echo "the yellow bar's pixels after the player's end: $count"
[ "$count" -lt 500 ] || fail "the movie's picture stays on the output ($count pixels)"
echo "e2e wayland movie: all steps passed"
