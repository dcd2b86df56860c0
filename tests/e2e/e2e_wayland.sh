#!/usr/bin/env bash
# e2e_wayland.sh <player executable> <output folder>
# The player in a Wayland session without XWayland: weston's headless compositor, no DISPLAY, a
# sound server whose only output is a null sink, a private session bus. A WAV on the command
# line plays with its sound on the server, through Qt's Wayland platform, and an MPRIS2 Quit
# ends the player with status 0. Then with nothing to show windows on (no compositor, or one
# that is gone) the player ends with status 1 and one line on stderr. Skipped (77) where weston
# is not installed.
set -euo pipefail
player=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"

command -v weston >/dev/null || { echo "weston is not installed: skipped"; exit 77; }
rm -rf "$out" && mkdir -p "$out"
unset DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE WAYLAND_DISPLAY

step "weston without XWayland, a sound server and a session bus"
export XDG_RUNTIME_DIR="$out/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# weston 10 (Debian 12) names its back-ends by file, later releases by a short name.
backend=headless
[ "$(weston --version | sed -n 's/^weston \([0-9]*\).*/\1/p')" -lt 12 ] \
  && backend=headless-backend.so
weston --backend="$backend" --socket=wayland-gorble --idle-time=0 >"$out/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/wayland-gorble" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/wayland-gorble" ] || fail "weston did not start: $(cat "$out/weston.log")"
pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=silent" --load=module-always-sink >"$out/pulse.log" 2>&1
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$out/bus.txt"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$out/bus.txt")
pids+=("$(sed -n 2p "$out/bus.txt")")
sox -n -r 44100 -c 2 -b 16 "$out/tone.wav" synth 30 sine 440 vol 0.3

step "a WAV on the command line plays on Wayland"
WAYLAND_DISPLAY=wayland-gorble "$player" "$out/tone.wav" >"$out/player.log" 2>&1 &
pid=$!
pids+=("$pid")
for _ in $(seq 300); do
  [ "$(playerctl -p gorble status 2>/dev/null || true)" = Playing ] && break
  sleep 0.1
done
[ "$(playerctl -p gorble status 2>/dev/null || true)" = Playing ] \
  || fail "the player does not play: $(cat "$out/player.log")"
grep -q "libqwayland" "/proc/$pid/maps" || fail "the player is not on Qt's Wayland platform"
pactl list sink-inputs | grep -q 'application.name = "gorble-player"' \
  || fail "no stream of the player on the sound server"

step "its sound reaches the server"
# The null sink may have rendered up to 2 s ahead before the player's stream asked for less,
# and its monitor hands over only what was rendered: 4 s of recording held the tone in every run,
# where 1.5 s came back empty on a machine whose sink ran 1.6 s ahead.
timeout 4 parec --device=silent.monitor --raw --format=s16le --channels=1 --rate=8000 \
  --latency-msec=20 >"$out/heard.raw" || true
rms=$(sox -t raw -r 8000 -e signed -b 16 -c 1 "$out/heard.raw" -n stat 2>&1 \
  | awk '/RMS +amplitude/ {print $3}')
echo "heard $(stat -c %s "$out/heard.raw") bytes at RMS amplitude $rms"
awk -v r="$rms" 'BEGIN { exit !(r > 0.1) }' || fail "the tone is not heard (RMS $rms)"

step "Quit ends the player with status 0"
gdbus call --session --dest org.mpris.MediaPlayer2.gorble --object-path /org/mpris/MediaPlayer2 \
  --method org.mpris.MediaPlayer2.Quit >/dev/null
wait_exit "$pid" 10

# Nothing to show windows on: status 1 and one line on stderr, whatever the session says.
no_window() {
  local what=$1 status=0
  shift
  env "$@" "$player" "$out/tone.wav" >"$out/none.out" 2>"$out/none.err" || status=$?
  echo "$what: status $status, stderr: $(cat "$out/none.err")"
  [ "$status" = 1 ] || fail "$what: status $status, not 1"
  [ "$(wc -l <"$out/none.err")" = 1 ] || fail "$what: not one line on stderr"
  grep -q "^gorble-player: no window can be opened: " "$out/none.err" \
    || fail "$what: the line does not say that no window can be opened"
}
step "no platform at all"
no_window "no display, no compositor"
no_window "a compositor that is gone" WAYLAND_DISPLAY=wayland-gone
no_window "a Wayland session without its compositor" XDG_SESSION_TYPE=wayland
echo "e2e wayland: all steps passed"
