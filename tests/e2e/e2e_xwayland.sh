#!/usr/bin/env bash
# e2e_xwayland.sh <mutter|weston> <player executable> <gorble-session-peer> <output folder>
# The player where most desktop users start it: a Wayland session whose X programs run on
# XWayland. GNOME's compositor (mutter --headless, as Debian's GNOME session runs it, with its
# XWayland) or weston's headless compositor with its XWayland module; the session as GNOME
# sets it for its programs (XDG_SESSION_TYPE=wayland, DISPLAY, XAUTHORITY, WAYLAND_DISPLAY, a
# session bus), the session's Inhibit services (gorble-session-peer, since neither compositor
# offers them without a whole desktop) and a sound server whose only output is silent. The
# player starts on Qt's X platform, shows its window, plays a WAV given on the command line and
# an MP3, a MIDI song, an AVI and a MOV handed to it over MPRIS2; their sound reaches the
# server, a movie's picture shows at its size (read back from XWayland), its playing holds off
# the session's idle, and an MPRIS2 Quit ends the player with status 0. XWayland has no
# MIT-SCREEN-SAVER extension, so this is also the run of the player on a server without it.
set -euo pipefail
compositor=$1
player=$2
peer=$3
out=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e_lib.sh
source "$here/e2e_lib.sh"

rm -rf "$out" && mkdir -p "$out"
unset DISPLAY XAUTHORITY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_SESSION_TYPE=wayland
export XDG_RUNTIME_DIR="$out/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The session's compositor and XWayland outlive a failed step otherwise: each is killed with
# the run, XWayland by its own pid (mutter and weston start it as their child).
cleanup_session() {
  pkill -P "${compositor_pid:-0}" 2>/dev/null || true
  cleanup
}
trap cleanup_session EXIT

step "$compositor headless with XWayland, a session bus, its services and a sound server"
start_session_bus
# XWayland's sockets go where every X server's do; a system makes the folder at boot as open to
# all and sticky (systemd-tmpfiles), and mutter refuses to start XWayland in it otherwise.
mkdir -p /tmp/.X11-unix
[ -O /tmp/.X11-unix ] && chmod 1777 /tmp/.X11-unix
case $compositor in
  mutter)
    command -v mutter >/dev/null || fail "mutter is not installed (scripts/setup.sh test)"
    # mutter runs the command after "--" once its Wayland socket and XWayland are up, with the
    # session's variables set as it sets them for a GNOME session's programs.
    mutter --headless --wayland --virtual-monitor 1280x800 --wayland-display=wayland-gorble \
      -- sh -c 'env >"$0"; exec sleep infinity' "$out/session.env" >"$out/mutter.log" 2>&1 &
    compositor_pid=$!
    ;;
  weston)
    command -v weston >/dev/null || fail "weston is not installed (scripts/setup.sh test)"
    weston_pixman_options
    weston "${weston_options[@]}" --xwayland --width=1280 --height=800 --socket=wayland-gorble \
      --idle-time=0 >"$out/weston.log" 2>&1 &
    compositor_pid=$!
    ;;
  *) fail "no such compositor: $compositor" ;;
esac
pids+=("$compositor_pid")
for _ in $(seq 150); do
  case $compositor in
    mutter) [ -s "$out/session.env" ] && break ;;
    weston) grep -q "xserver listening on display" "$out/weston.log" && break ;;
  esac
  kill -0 "$compositor_pid" 2>/dev/null || break
  sleep 0.1
done
export WAYLAND_DISPLAY=wayland-gorble
case $compositor in
  mutter)
    [ -s "$out/session.env" ] || fail "mutter did not start: $(tail -n 5 "$out/mutter.log")"
    DISPLAY=$(sed -n 's/^DISPLAY=//p' "$out/session.env")
    XAUTHORITY=$(sed -n 's/^XAUTHORITY=//p' "$out/session.env")
    export DISPLAY XAUTHORITY
    ;;
  weston)
    DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$out/weston.log")
    [ -n "$DISPLAY" ] || fail "weston's XWayland did not start: $(tail -n 5 "$out/weston.log")"
    export DISPLAY
    ;;
esac
[ -n "$DISPLAY" ] || fail "the session has no DISPLAY"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "XWayland at $DISPLAY does not answer"
echo "DISPLAY=$DISPLAY XAUTHORITY=${XAUTHORITY:-} WAYLAND_DISPLAY=$WAYLAND_DISPLAY"
saver_line="gorble-player: the X server has no MIT-SCREEN-SAVER extension"
if xdpyinfo -queryExtensions | grep -q "MIT-SCREEN-SAVER"; then
  echo "this XWayland has MIT-SCREEN-SAVER"
  saver_lines=0
else
  echo "XWayland has no MIT-SCREEN-SAVER extension: the player leaves its saver alone"
  saver_lines=1
fi
"$peer" >"$out/peer.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q "^ready" "$out/peer.log" && break; sleep 0.1; done
grep -q "^ready" "$out/peer.log" || fail "the session's services did not start: $(cat "$out/peer.log")"
start_sound_server "$out"

# The five kinds, written by sox, ffmpeg and (the song) by hand. The movies: colour bars at
# 320 x 240, whose yellow, green and red bars appear nowhere else, with a tone.
sox -n -r 44100 -c 2 -b 16 "$out/tone.wav" synth 30 sine 440 vol 0.3
ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=330:duration=30" -c:a libmp3lame \
  "$out/tune.mp3"
bars=(-nostdin -loglevel error -f lavfi -i "smptebars=size=320x240:rate=25:duration=30"
  -f lavfi -i "sine=frequency=440:duration=30")
ffmpeg "${bars[@]}" -c:v mjpeg -q:v 3 -c:a pcm_s16le "$out/movie.avi"
ffmpeg "${bars[@]}" -c:v libx264 -pix_fmt yuv420p -c:a aac "$out/movie.mov"
python3 - "$out/song.mid" <<'EOF'
import struct, sys
# One track of 60 quarter notes at 120 beats a minute: half a minute of a piano.
events = b"\x00\xc0\x00"
for i in range(60):
    note = 60 + (i * 7) % 12
    events += b"\x00\x90" + bytes([note, 100]) + b"\x83\x60\x80" + bytes([note, 0])
events += b"\x00\xff\x2f\x00"
with open(sys.argv[1], "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
    f.write(b"MTrk" + struct.pack(">I", len(events)) + events)
EOF

long=300
status_is() {
  local s
  for _ in $(seq "$long"); do
    s=$(playerctl -p gorble status 2>/dev/null || true)
    [ "$s" = "$1" ] && return
    sleep 0.1
  done
  fail "the player is '$s', not $1: $(cat "$out/player.log")"
}
playing_url_is() {
  local u
  for _ in $(seq "$long"); do
    u=$(playerctl -p gorble metadata xesam:url 2>/dev/null || true)
    [ "$u" = "file://$1" ] && [ "$(playerctl -p gorble status 2>/dev/null)" = Playing ] && return
    sleep 0.1
  done
  fail "the player does not play $1 (it has '$u'): $(cat "$out/player.log")"
}
stream_on_server() {
  for _ in $(seq 100); do
    pactl list sink-inputs | grep -q 'application.name = "gorble-player"' && return
    sleep 0.1
  done
  fail "no stream of the player on the sound server ($1)"
}
peer_holds() {
  for _ in $(seq 100); do
    [ "$(sed -n 's/^held //p' "$out/peer.log" | tail -n 1)" = "$1" ] && return
    sleep 0.1
  done
  fail "the session's services hold $(sed -n 's/^held //p' "$out/peer.log" | tail -n 1), not $1"
}
# bar <shot> <colour>: the pixels near one of the bars' colours, "<count> <w>x<h>+<x>+<y>".
bar() {
  convert "$1" -fuzz 12% -fill black +opaque "$2" -fill white -opaque "$2" \
    -format "%[fx:round(mean*w*h)] %@" info:
}
# movie_shows <what>: the movie's window at 320 x 240, its picture read back from XWayland.
movie_shows() {
  local id="" w colour count box bw bh
  for _ in $(seq "$long"); do
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      [ "$(client_size "$w")" = "320 240" ] && { id=$w; break; }
    done
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "$1: no window of the movie's size 320 x 240"
  echo "$1: the movie's window $id is $(client_size "$id")"
  sleep 1 # a few frames drawn
  import -window "$id" "$out/$1.png" || fail "$1: the movie's window cannot be read back"
  for colour in "rgb(191,191,0)" "rgb(0,191,0)" "rgb(191,0,0)"; do
    read -r count box <<<"$(bar "$out/$1.png" "$colour")"
    bw=${box%%x*}
    bh=${box#*x}
    bh=${bh%%+*}
    echo "$1: the bar of $colour: $count pixels within $box"
    [ "$count" -gt 5000 ] && [ "$bw" -ge 40 ] && [ "$bw" -le 52 ] && [ "$bh" -ge 150 ] \
      && [ "$bh" -le 170 ] || fail "$1: the $colour bar is $count pixels in $box, not the movie's"
  done
}
heard() {
  local rms
  timeout 4 parec --device=silent.monitor --raw --format=s16le --channels=1 --rate=8000 \
    --latency-msec=20 >"$out/heard.raw" || true
  rms=$(sox -t raw -r 8000 -e signed -b 16 -c 1 "$out/heard.raw" -n stat 2>&1 \
    | awk '/RMS +amplitude/ {print $3}')
  echo "$1: heard at RMS amplitude $rms"
  awk -v r="$rms" -v m="$2" 'BEGIN { exit !(r > m) }' || fail "$1 is not heard (RMS $rms)"
}

step "started with no file, as the desktop's menu starts it: its window shows"
"$player" >"$out/alone.log" 2>&1 &
pid=$!
pids+=("$pid")
main=$(wait_window "^Bazzo Gorble's" "$long")
grep -q "libqxcb" "/proc/$pid/maps" || fail "the player is not on Qt's X platform"
echo "the main window $main is $(client_size "$main")"
gdbus call --session --dest org.mpris.MediaPlayer2.gorble --object-path /org/mpris/MediaPlayer2 \
  --method org.mpris.MediaPlayer2.Quit >/dev/null
wait_exit "$pid" 10

step "a WAV on the command line plays; its sound reaches the server"
"$player" "$out/tone.wav" >"$out/player.log" 2>&1 &
pid=$!
pids+=("$pid")
playing_url_is "$out/tone.wav"
main=$(wait_window "^Bazzo Gorble's - tone.wav\$" "$long")
stream_on_server "tone.wav"
heard "the WAV" 0.1
peer_holds 1 # a sound holds off suspend alone

step "an MP3 by a second start (the hand-over over MPRIS2), a MIDI song by OpenUri"
"$player" "$out/tune.mp3" >"$out/second.log" 2>&1 || fail "the second start failed"
playing_url_is "$out/tune.mp3"
wait_title "$main" "^Bazzo Gorble's - tune.mp3\$" "$long"
stream_on_server "tune.mp3"
playerctl -p gorble open "file://$out/song.mid"
playing_url_is "$out/song.mid"
wait_title "$main" "^Bazzo Gorble's - song.mid\$" "$long"
stream_on_server "song.mid"
heard "the MIDI song" 0.005

step "an AVI and a MOV by OpenUri: the picture shows at its size, the session's idle is held off"
for movie in movie.avi movie.mov; do
  playerctl -p gorble open "file://$out/$movie"
  playing_url_is "$out/$movie"
  movie_shows "$movie"
  grep -q "^portal Inhibit 12 " "$out/peer.log" \
    || fail "$movie: the portal was not asked to hold off idle and suspend: $(cat "$out/peer.log")"
  stream_on_server "$movie"
done
heard "the MOV" 0.05

step "Stop gives the session back what it was granted; Quit ends the player"
playerctl -p gorble stop
peer_holds 0
gdbus call --session --dest org.mpris.MediaPlayer2.gorble --object-path /org/mpris/MediaPlayer2 \
  --method org.mpris.MediaPlayer2.Quit >/dev/null
wait_exit "$pid" 10
# A server without the saver's extension costs one line, said once, and nothing else.
said=$(grep -c "^$saver_line" "$out/player.log" || true)
echo "the player's lines on the missing extension: $said"
[ "$said" = "$saver_lines" ] || fail "the missing extension was said $said times, not $saver_lines"
! grep -v "^$saver_line" "$out/player.log" | grep -i "x11\|xcb\|error" \
  || fail "the player said more than the missing extension"
echo "e2e $compositor with XWayland: all steps passed"
