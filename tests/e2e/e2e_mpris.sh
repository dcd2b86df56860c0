#!/usr/bin/env bash
# e2e_mpris.sh <player executable> <output folder>
# The player as the desktop reaches it: a file on the command line (with no session bus, the
# player must run as always and say nothing about it), then on a session bus of the test's
# own, Debian's playerctl and gdbus as the MPRIS2 clients, the hand-over of a second start
# with a file, and a second player without one. After every step the test looks at the
# player itself: its title, its buttons on screen and its stream on the sound server.
set -euo pipefail
player=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"

rm -rf "$out" && mkdir -p "$out"
start_desktop "$out"
sox -n -r 44100 -c 2 -b 16 "$out/one.wav" synth 20 sine 440 vol 0.3
sox -n -r 44100 -c 2 -b 16 "$out/two song.wav" synth 20 sine 660 vol 0.3
ffmpeg -loglevel error -f lavfi -i "sine=frequency=330:duration=20" -c:a libmp3lame \
  "$out/three.mp3"
printf "not a sound at all %.0s" $(seq 2000) >"$out/bad.mp3"

# Opening a file through a real sound server can take seconds on a busy machine: the waits
# here are longer than the shared helpers' own (tenths of a second).
long=300

# The colour of each visible button's glyph when it is enabled (play, stop, back); a disabled
# button is drawn grey.
declare -A glyph=([play]="rgb(0,160,0)" [stop]="rgb(208,0,0)" [back]="rgb(0,0,208)")
declare -A column=([play]=0 [stop]=1 [back]=2)

# The buttons that are enabled among play, stop and back, read from the screen.
expect_buttons() {
  local shot="$out/buttons.png" b n want
  for _ in $(seq 100); do
    shoot_client "$1" "$shot"
    local ok=1
    for b in play stop back; do
      n=$(convert "$shot" -crop "27x18+$((9 + 28 * ${column[$b]}))+25" +repage \
          -fill white +opaque "${glyph[$b]}" -fill black -opaque "${glyph[$b]}" \
          -format "%[fx:round(w*h*(1-mean))]" info:)
      want=0; [[ " $2 " == *" $b "* ]] && want=1
      { [ "$want" = 1 ] && [ "$n" -gt 0 ]; } || { [ "$want" = 0 ] && [ "$n" -eq 0 ]; } || ok=0
    done
    [ "$ok" = 1 ] && return
    sleep 0.1
  done
  fail "enabled buttons are not [$2]"
}

status_is() {
  local s
  for _ in $(seq 200); do
    s=$(playerctl -p gorble status 2>/dev/null || true)
    [ "$s" = "$1" ] && return
    sleep 0.1
  done
  fail "playerctl status is '$s', not $1"
}

# The player's stream on the sound server: "no" while it plays, "yes" while it is held.
stream_corked() {
  for _ in $(seq 200); do
    pactl list sink-inputs | grep -q "Corked: $1" && return
    sleep 0.1
  done
  fail "the player's stream is not corked: $1 ($(pactl list sink-inputs | grep Corked))"
}

# Error windows come in pairs when a file fails: its own, then the one for the fallback.
answer_errors() {
  local id
  id=$(wait_window "^Error!\$" "$long")
  close_shown_window "$id" "$out/error-$1" "$long"
  id=$(wait_window "^Error!\$" "$long")
  shoot_client "$id" "$out/error-$1-2.png"
  close_window "$id"
  wait_gone "$id" 5
}

step "no session bus: a missing file on the command line fails as a chosen one does"
for bad in "missing.wav" "bad.mp3"; do
  env -u DBUS_SESSION_BUS_ADDRESS "$player" "$out/$bad" >"$out/nobus-$bad.log" 2>&1 &
  pid=$!
  main=$(wait_window "^Bazzo Gorble's" "$long")
  answer_errors "$bad"
  wait_title "$main" "^Bazzo Gorble's - Bazzo Gorble.wav\$" "$long"
  expect_buttons "$main" "play" # the fallback sound is opened, not played
  close_window "$main"
  wait_exit "$pid" 10
  ! grep -iE "bus|mpris|session" "$out/nobus-$bad.log" ||
    fail "the player spoke about its missing bus"
done

step "a private session bus for the rest"
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$out/bus.txt"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$out/bus.txt")
pids+=("$(sed -n 2p "$out/bus.txt")")

step "a file on the command line: start-up as always, then the file opens and plays"
"$player" -platform xcb "$out/one.wav" >"$out/player.log" 2>&1 &
pid=$!
main=$(wait_window "^Bazzo Gorble's" "$long")
wait_client_size "$main" 271 51
wait_splash >/dev/null
wait_title "$main" "^Bazzo Gorble's - one.wav\$" "$long"
status_is Playing
stream_corked no
expect_buttons "$main" "stop"

step "playerctl metadata"
meta=$(playerctl -p gorble metadata --format '{{xesam:title}}|{{xesam:url}}|{{mpris:length}}')
echo "$meta"
[ "$meta" = "one.wav|file://$out/one.wav|20000000" ] || fail "metadata: $meta"

step "gdbus introspect: the shapes of both interfaces"
gdbus introspect --session --dest org.mpris.MediaPlayer2.gorble \
  --object-path /org/mpris/MediaPlayer2 >"$out/introspect.txt"
for line in "interface org.mpris.MediaPlayer2 {" "interface org.mpris.MediaPlayer2.Player {" \
  "Raise();" "Quit();" "Play();" "Pause();" "PlayPause();" "Stop();" "Next();" "Previous();" \
  "Seek(in  x Offset);" "SetPosition(in  o TrackId," "OpenUri(in  s Uri);" \
  "Seeked(x Position);" "readonly s PlaybackStatus" "readonly a{sv} Metadata" \
  "readonly x Position" "readwrite d Volume" "readwrite d Rate" "readonly d MinimumRate" \
  "readonly d MaximumRate" "readonly b CanGoNext" "readonly b CanSeek" "readonly b CanControl" \
  "readonly as SupportedMimeTypes" "readonly as SupportedUriSchemes" "readonly s Identity" \
  "readonly s DesktopEntry" "readonly b HasTrackList" "readonly b CanQuit" \
  "readonly b CanRaise"; do
  grep -qF -- "$line" "$out/introspect.txt" || fail "introspection lacks: $line"
done

step "pause, play, stop, previous"
playerctl -p gorble pause
status_is Paused
stream_corked yes
expect_buttons "$main" "play back"
playerctl -p gorble play
status_is Playing
stream_corked no
expect_buttons "$main" "stop"
sleep 0.5
playerctl -p gorble stop
status_is Paused # the player's stop keeps the position
expect_buttons "$main" "play back"
pos=$(playerctl -p gorble position)
awk -v p="$pos" 'BEGIN { exit !(p > 0.3) }' || fail "position after stop: $pos"
playerctl -p gorble previous
status_is Stopped
expect_buttons "$main" "play"
pos=$(playerctl -p gorble position)
awk -v p="$pos" 'BEGIN { exit !(p == 0) }' || fail "position after previous: $pos"
wait_title "$main" "^Bazzo Gorble's - one.wav\$" "$long"

step "next and play-pause"
! playerctl -p gorble next 2>/dev/null || fail "next was taken although CanGoNext is false"
expect_buttons "$main" "play"
playerctl -p gorble play-pause
status_is Playing
expect_buttons "$main" "stop"

step "volume: the stream on the sound server follows, and keeps it for the next file"
playerctl -p gorble volume 0.4
[ "$(playerctl -p gorble volume)" = "0.400000" ] || fail "volume $(playerctl -p gorble volume)"
stream_db() { pactl list sink-inputs | awk '/^[[:space:]]*Volume:/ { print $7; exit }'; }
for _ in $(seq 20); do
  db=$(stream_db)
  awk -v d="$db" 'BEGIN { exit !(d > -8.2 && d < -7.7) }' && break
  sleep 0.1
done
awk -v d="$db" 'BEGIN { exit !(d > -8.2 && d < -7.7) }' || fail "stream volume $db dB"
playerctl -p gorble open "file://$out/two%20song.wav"
wait_title "$main" "^Bazzo Gorble's - two song.wav\$" "$long"
status_is Playing
[ "$(playerctl -p gorble volume)" = "0.400000" ] || fail "volume not kept"
db=$(stream_db)
awk -v d="$db" 'BEGIN { exit !(d > -8.2 && d < -7.7) }' || fail "new stream volume $db dB"

step "a second start with a file hands it over and ends at once"
t0=$(date +%s.%N)
"$player" "$out/three.mp3" >"$out/second.log" 2>&1 || fail "the second start ended with $?"
t1=$(date +%s.%N)
awk -v a="$t0" -v b="$t1" 'BEGIN { printf "hand-over took %.2f s\n", b - a }'
wait_title "$main" "^Bazzo Gorble's - three.mp3\$" "$long"
status_is Playing
expect_buttons "$main" "stop"
[ "$(xdotool search --onlyvisible --name "^Bazzo Gorble's" | wc -l)" = 1 ] ||
  fail "a second player window came up"

step "a bad file through OpenUri: the same error windows, the fallback sound"
playerctl -p gorble open "file://$out/bad.mp3"
answer_errors openuri
wait_title "$main" "^Bazzo Gorble's - Bazzo Gorble.wav\$" "$long"
status_is Stopped
expect_buttons "$main" "play"

step "a second start without a file is a second player with a name of its own"
"$player" >"$out/other.log" 2>&1 &
other=$!
name="org.mpris.MediaPlayer2.gorble.instance$other"
for _ in $(seq 100); do
  playerctl -l 2>/dev/null | grep -qx "gorble.instance$other" && break
  sleep 0.1
done
playerctl -l | grep -qx "gorble.instance$other" || fail "no $name on the bus"
playerctl -l | grep -qx "gorble" || fail "the first player lost its name"
gdbus call --session --dest "$name" --object-path /org/mpris/MediaPlayer2 \
  --method org.mpris.MediaPlayer2.Quit >/dev/null
wait_exit "$other" 10

step "Quit closes the first player with status 0"
gdbus call --session --dest org.mpris.MediaPlayer2.gorble --object-path /org/mpris/MediaPlayer2 \
  --method org.mpris.MediaPlayer2.Quit >/dev/null
wait_exit "$pid" 10
echo "e2e desktop: all steps passed"
