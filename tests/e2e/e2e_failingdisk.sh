#!/usr/bin/env bash
# e2e_failingdisk.sh <player executable> <gorble-wm-ping executable> <output folder>
# The built player on a disk going bad: the tests' FUSE file system (gorble-hangfs)
# serves a WAV written by sox whose reads fail with EIO from 30 % of the file to its end, its
# tail included, before the player is started on it. Under Xvfb with openbox and a silent
# PulseAudio, it checks what a user sees: the file opens (its name in the title, no error
# window), plays, and stops where its reads fail, the bar at 29-31 %.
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
# Short blocks on the silent sink, as a sound card's are (see e2e_hungshare.sh).
parec -d silent.monitor --latency-msec=20 >/dev/null 2>&1 &
pids+=($!)
ping_timeout=5000

# The player's position through MPRIS2, in milliseconds, and its status: the progress bar shows
# the last tick while the file played (the display follows a playing device only), the device's
# position is where the sound stopped.
position_ms() { awk '{ printf "%d", $1 * 1000 }' <<<"$(playerctl -p gorble position)"; }

dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$out/bus.txt"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$out/bus.txt")
pids+=("$(sed -n 2p "$out/bus.txt")")

sox -n -r 44100 -c 2 -b 16 "$out/source/bad.wav" synth 10 sine 440 vol 0.3
# The same sound behind a padding chunk of 64 KiB in front of its data, as some writers leave
# room for tags: its head reads well when every byte of its sound fails.
python3 - "$out/source/bad.wav" "$out/source/padded.wav" <<'PY'
import struct, sys
wav = open(sys.argv[1], "rb").read()
at = wav.index(b"data")
out = wav[:at] + b"JUNK" + struct.pack("<I", 65536) + bytes(65536) + wav[at:]
out = out[:4] + struct.pack("<I", len(out) - 8) + out[8:]
open(sys.argv[2], "wb").write(out)
PY

step "a WAV on the command line whose reads fail from 30 % of the file to its end"
size=$(stat -c %s "$out/source/bad.wav")
set_rule bad.wav eio $((size * 3 / 10))
start_player bad.wav
titled=$(wait_title_or_error "$main" "^Bazzo Gorble's - bad.wav\$" 100)
expect "the file opens: the title shows it, no error window" [ "$titled" = yes ]
if [ "$titled" = yes ]; then
  wait_stream no 100 || fail "the file does not play"
  played=$(now)
  watch_for_error_window 150
  echo "playing to the sound stopped: $(seconds "$played" "$(now)") s (the reads fail 3 s into it)"
  wait_splash_gone
  sleep 0.3
  stopped=$(position_ms)
  echo "the sound stopped at $stopped ms of 10000 ($(playerctl -p gorble status))"
  expect "the sound stops where the reads fail: at 29-31 % (was $stopped ms of 10000)" \
    test "$stopped" -ge 2900 -a "$stopped" -le 3100
  stood=$(bar_percent "$main")
  echo "the bar stands at $stood % of the file"
  expect "the bar stands near the failure (was $stood %)" test "$stood" -ge 27 -a "$stood" -le 31
  expect "no error window after the failed read" no_error_window
  ping_window "the window after the failed read" "$main" 1000 500
else
  shoot "$out/refused.png"
fi
close_player
release_and_exit

# Nothing of its sound can be read: the open fails as a file that could not be read, and the
# fallback sound opens in its place, as for any file that does not open.
step "a WAV on the command line whose head reads, but none of its sound"
clear_rules
set_rule padded.wav eio $(($(grep -abo data "$out/source/padded.wav" | head -n 1 | cut -d: -f1) + 8))
start_player padded.wav
shown=""
for _ in $(seq 100); do
  [ -n "$(error_window)" ] && { shown=yes; break; }
  sleep 0.1
done
expect "an error window for the file that cannot be read" [ "$shown" = yes ]
[ -n "$shown" ] && close_error_windows
wait_title "$main" "^Bazzo Gorble's - Bazzo Gorble.wav\$" 100
echo "the fallback sound is open in its place"
close_player
release_and_exit

if [ "${#failed[@]}" -gt 0 ]; then
  echo "checks that failed (${#failed[@]}):"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "e2e failing disk: all checks passed"
