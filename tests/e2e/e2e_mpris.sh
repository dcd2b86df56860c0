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
sox -n -r 44100 -c 2 -b 16 "$out/minute.wav" synth 60 sine 440 vol 0.3
# Tagged files as ffmpeg writes them, each with the same cover where its container holds one
# (ffmpeg writes no picture into ASF, nor a covr atom into a QuickTime MOV).
title="Gorble's Tune" artist="The Gorble Band" album="Songs of Bazzo"
convert -size 48x48 xc:green -fill red -draw "rectangle 8,8 39,39" "$out/cover.png"
tag_args=(-metadata "title=$title" -metadata "artist=$artist" -metadata "album=$album")
tone=(-nostdin -loglevel error -f lavfi -i "sine=frequency=440:duration=20")
ffmpeg "${tone[@]}" -i "$out/cover.png" -map 0 -map 1 -c:a libmp3lame -c:v copy \
  -id3v2_version 3 -metadata:s:v "comment=Cover (front)" "${tag_args[@]}" "$out/tagged.mp3"
ffmpeg "${tone[@]}" -i "$out/cover.png" -map 0 -map 1 -c:a aac -c:v copy \
  -disposition:v attached_pic "${tag_args[@]}" -f ipod "$out/tagged.m4a"
ffmpeg "${tone[@]}" -c:a wmav2 "${tag_args[@]}" "$out/tagged.wma"
# The covers the player writes for the desktop go here.
export XDG_CACHE_HOME="$out/cache"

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

# Waits until playerctl's position (seconds) is past the given one. A new stream on the silent
# sound server (a null sink) reads 0 until the server has begun to play it, a second or more
# after it starts, longer on a busy machine; a pause before then halts the player at the start,
# which MPRIS rightly calls Stopped.
position_passes() {
  local p
  for _ in $(seq 100); do
    p=$(playerctl -p gorble position 2>/dev/null || echo 0)
    awk -v p="$p" -v w="$1" 'BEGIN { exit !(p > w) }' && return
    sleep 0.1
  done
  fail "position stays at $p, not past $1"
}

# The player's stream on the sound server: "no" while it plays, "yes" while it is held.
stream_corked() {
  for _ in $(seq 200); do
    pactl list sink-inputs | grep -q "Corked: $1" && return
    sleep 0.1
  done
  fail "the player's stream is not corked: $1 ($(pactl list sink-inputs | grep Corked))"
}

# Error windows come in pairs when a file fails: its own, then the one for the fallback. Both
# are closed as a user closes them, once they are painted: on a slow machine the second showing
# (the same window again) can be found before it has taken its close request in hand.
answer_errors() {
  local id
  id=$(wait_window "^Error!\$" "$long")
  close_shown_window "$id" "$out/error-$1" "$long"
  id=$(wait_window "^Error!\$" "$long")
  close_shown_window "$id" "$out/error-$1-second" "$long"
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
position_passes 0.2 # under way: a pause keeps the position part-way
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

step "tags and covers: playerctl metadata for each kind of file"
meta_of() {
  playerctl -p gorble metadata \
    --format '{{xesam:title}}|{{xesam:artist}}|{{xesam:album}}|{{mpris:artUrl}}'
}
for f in tagged.mp3 tagged.m4a tagged.wma one.wav; do
  playerctl -p gorble open "file://$out/$f"
  wait_title "$main" "^Bazzo Gorble's - $f\$" "$long" # the caption keeps the file's name
  status_is Playing
  meta=$(meta_of)
  echo "$f: $meta"
  art=${meta##*|}
  case $f in
    *.wav) [ "$meta" = "one.wav|||" ] || fail "metadata of $f: $meta" ;;
    *) [ "${meta%|*}" = "$title|$artist|$album" ] || fail "metadata of $f: $meta" ;;
  esac
  case $f in
    *.mp3 | *.m4a)
      [[ "$art" == "file://$out/cache/gorble-player/"*.png ]] || fail "art URL of $f: $art"
      identify "${art#file://}" >/dev/null || fail "the cover of $f does not decode"
      cmp -s "${art#file://}" "$out/cover.png" || fail "the cover of $f is not the file's" ;;
    *) [ -z "$art" ] || fail "$f has a cover: $art" ;;
  esac
done
[ "$(find "$out/cache/gorble-player" -type f | wc -l)" = 1 ] || fail "the cover was written twice"

step "playerctl position 30 on a 60 s file; Seeked on the bus; what is out of range changes nothing"
playerctl -p gorble open "file://$out/minute.wav"
wait_title "$main" "^Bazzo Gorble's - minute.wav\$" "$long"
status_is Playing
[ "$(playerctl -p gorble metadata --format '{{mpris:length}}')" = 60000000 ] || fail "length"
dbus-monitor --session "type='signal',interface='org.mpris.MediaPlayer2.Player',member='Seeked'" \
  >"$out/seeked.txt" 2>&1 &
monitor=$!
pids+=("$monitor")
for _ in $(seq 50); do grep -q "NameAcquired\|NameLost" "$out/seeked.txt" && break; sleep 0.1; done
playerctl -p gorble position 30
pos=$(playerctl -p gorble position)
echo "position after 'position 30': $pos"
awk -v p="$pos" 'BEGIN { exit !(p >= 29.9 && p <= 30.5) }' || fail "position $pos, not 30"
status_is Playing
for _ in $(seq 50); do grep -q "int64 " "$out/seeked.txt" && break; sleep 0.1; done
seeked=$(awk '/member=Seeked/ { getline; print $2 }' "$out/seeked.txt")
echo "Seeked: $seeked"
[ "$(echo "$seeked" | wc -w)" = 1 ] && [ "$seeked" -ge 30000000 ] && [ "$seeked" -lt 30100000 ] ||
  fail "Seeked on the bus: '$seeked'"
track=$(playerctl -p gorble metadata --format '{{mpris:trackid}}')
playerctl -p gorble position 61 # past the end
gdbus call --session --dest org.mpris.MediaPlayer2.gorble --object-path /org/mpris/MediaPlayer2 \
  --method org.mpris.MediaPlayer2.Player.SetPosition /org/gorble/player/track/0 5000000 >/dev/null
gdbus call --session --dest org.mpris.MediaPlayer2.gorble --object-path /org/mpris/MediaPlayer2 \
  --method org.mpris.MediaPlayer2.Player.SetPosition "$track" -- -1 >/dev/null
pos=$(playerctl -p gorble position)
awk -v p="$pos" 'BEGIN { exit !(p >= 30 && p < 35) }' || fail "position $pos after calls to ignore"
sleep 0.3
[ "$(grep -c "member=Seeked" "$out/seeked.txt")" = 1 ] || fail "an ignored call sent Seeked"
playerctl -p gorble position 40- # Seek back past the start: to 0
pos=$(playerctl -p gorble position)
awk -v p="$pos" 'BEGIN { exit !(p >= 0 && p < 0.5) }' || fail "position $pos after 40 s back"
kill "$monitor"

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
