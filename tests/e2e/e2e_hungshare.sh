#!/usr/bin/env bash
# e2e_hungshare.sh <player executable> <gorble-wm-ping executable> <output folder>
# The built player on a share that stops answering or fails: the tests' FUSE file system
# (gorble-hangfs, beside the player) serves the files, and its rules, rewritten while the player
# runs, make reads block or fail. Under Xvfb with openbox and a silent PulseAudio, it checks what a
# user sees and what the window manager sees: the error window's time, whether the window
# answers the window manager's ping (gorble-wm-ping), Stop and close times, and the exit
# status. Every figure is printed, so the log is also the measurement. The bounds are the
# program's own: an open gives up within 5 s of its command (5.5 s here), the window answers
# within 0.5 s, the windows of a closed player are gone within 1 s.
# Exit status 77 (skipped) without /dev/fuse or a share that mounts.
set -euo pipefail
player=$1
ping=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=tests/e2e/e2e_lib.sh
source "$here/e2e_lib.sh"
# shellcheck source=tests/e2e/e2e_hungshare_lib.sh
source "$here/e2e_hungshare_lib.sh"
# The desktop and the share mounted on it; skipped (77) where FUSE cannot be used.
start_desktop_and_share
# A listener on the silent sink keeps its blocks short, as a sound card's are: alone, the null
# sink renders in blocks of up to 2 s, and a stream that the player makes anew (its Play after
# a failed read) would wait for the next one.
parec -d silent.monitor --latency-msec=20 >/dev/null 2>&1 &
pids+=($!)

# Far longer than the bounds: a window that does not answer shows as a figure, not as a hang.
ping_timeout=5000

ffmpeg -loglevel error -f lavfi -i "sine=frequency=330:duration=20" -c:a libmp3lame \
  "$out/source/hung.mp3"
cp "$out/source/hung.mp3" "$out/source/slow.mp3"
sox -n -r 44100 -c 2 -b 16 "$out/source/playing.wav" synth 20 sine 440 vol 0.3
sox -n -r 44100 -c 2 -b 16 "$out/source/failing.wav" synth 6 sine 550 vol 0.3
cp "$out/source/failing.wav" "$out/source/stalls.wav"

step "an MP3 on the command line whose every read hangs"
set_rule hung.mp3 hang 0
start_player hung.mp3
open_fails_in_time hung.mp3
close_player
release_and_exit

# The open reads the head, the end and, prerolling, on from the head: it gives up within its
# one bound, the end of its failed attempt included.
step "a WAV on the command line whose reads past 30 % of the file hang"
set_rule stalls.wav hang $(($(stat -c %s "$out/source/stalls.wav") * 3 / 10))
start_player stalls.wav
open_fails_in_time stalls.wav
close_player
release_and_exit

step "a WAV that plays, then the share stops answering"
clear_rules
start_player playing.wav
wait_title "$main" "^Bazzo Gorble's - playing.wav\$" 100
wait_splash_gone
wait_buttons "$main" "stop" 100
sleep 1
set_rule playing.wav hang 0
wait_log "blocked playing.wav" 200
blocked=$(now)
sleep 0.5
ping_window "the window while the hung file plays" "$main" 2000 500
stop_and_ping "$main"
expect "Stop is shown done: play and back enabled" buttons_become "$main" "play back" 50
echo "the share hung to Stop shown done: $(seconds "$blocked" "$(now)") s"
close_player
release_and_exit

# The open reads the file's head and its end; the disk fails once the file plays. A file that
# stops on its own keeps its buttons (stop enabled), as at its end: the sound server's stream,
# held, tells that it stopped.
step "a WAV that plays, then its reads fail from a third of the file on"
clear_rules
start_player failing.wav
wait_title "$main" "^Bazzo Gorble's - failing.wav\$" 100
size=$(stat -c %s "$out/source/failing.wav")
set_rule failing.wav eio $((size / 3))
wait_stream no 100 || fail "the file does not play"
played=$(now)
watch_for_error_window 150
echo "playing to the sound stopped: $(seconds "$played" "$(now)") s (the reads fail 2 s into it)"
wait_splash_gone
sleep 0.3
stood=$(bar_percent "$main")
echo "the bar stands at $stood % of the file"
check "the bar's fill short of the end where the reads fail (33 %)" "$stood" 60 %
# What was read before the failure plays out, and the reads that reach the failing part give
# what lies before it: the sound stops close to where the reads fail.
expect "the sound read before the failed read is heard: the bar near 33 %" [ "$stood" -ge 28 ]
ping_window "the window after the failed read" "$main" 1000 500
expect "no error window after the failed read" no_error_window
clear_rules
click_client "$main" $((8 + 28 + 14)) 34
expect "Stop after the failed read: play and back enabled" buttons_become "$main" "play back" 50
click_client "$main" $((8 + 14)) 34
resumed=$(bar_percent "$main")
sleep 1.5
moved=$(bar_percent "$main")
echo "Play once the share reads again: the bar at $resumed % at once, $moved % 1.5 s later"
expect "Play goes on from where the read failed, not from the start" [ "$resumed" -ge $((stood - 1)) ]
expect "Play goes on: the bar moves" [ "$moved" -gt $((resumed + 5)) ]
close_player
release_and_exit

step "a slow share: the first read answers after 1 s"
set_rule slow.mp3 hang 0
start_player slow.mp3
wait_log "blocked slow.mp3" 100
sleep 1
clear_rules
woke=$(now)
echo "the share answered 1 s after the read blocked"
titled=$(wait_title_or_error "$main" "^Bazzo Gorble's - slow.mp3\$" 100)
expect "the slow file opens: the title shows it, no error window" [ "$titled" = yes ]
if [ "$titled" = yes ]; then
  echo "the share answering to the title showing the file: $(seconds "$woke" "$(now)") s"
  echo "command line to the title showing the file: $(seconds "$started" "$(now)") s"
  wait_splash_gone
  wait_buttons "$main" "stop" 50
  shoot_client "$main" "$out/slow-a.png"
  sleep 1
  shoot_client "$main" "$out/slow-b.png"
  expect "the file plays: the bar moves" bar_moved "$out/slow-a.png" "$out/slow-b.png"
fi

step "a window that does not answer is measured as such"
kill -STOP "$pid"
frozen=0
"$ping" --timeout 500 "$main" >"$out/ping-frozen.log" || frozen=$?
kill -CONT "$pid"
sed 's/^/  /' "$out/ping-frozen.log"
expect "a stopped player does not answer the ping" [ "$frozen" = 1 ]
close_player
release_and_exit

report
