#!/usr/bin/env bash
# e2e_damagedmidi.sh <player executable> <output folder>
# The built player on MIDI songs whose track claims more bytes than the file holds (a length of
# FFFFFFFE or FFFFFFFF, or one byte past the end): under Xvfb with openbox, a silent PulseAudio
# and a session bus, each is handed to the running player from the command line as a file
# manager would. Each must end in the damaged file's error window with the player alive, its
# window answering, and the next file (a whole song) must open after them.
set -euo pipefail
player=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=tests/e2e/e2e_lib.sh
source "$here/e2e_lib.sh"
# shellcheck source=tests/e2e/e2e_damaged_lib.sh
source "$here/e2e_damaged_lib.sh"
rm -rf "$out" && mkdir -p "$out"
start_desktop "$out"
start_session_bus

# A piano's middle C for a second in one track; the damaged songs differ from it in the
# track's length alone. (GStreamer 1.22's parser spins on the first two, never reaching an
# error of its own.)
python3 - "$out" <<'PY'
import struct, sys
events = (b"\x00\xc0\x00" + b"\x00\x90\x3c\x64" + b"\x81\x40" + b"\x80\x3c\x40"
          + b"\x00\xff\x2f\x00")
def song(length):
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", length)
            + events)
for name, length in [("whole", len(events)), ("fffffffe", 0xFFFFFFFE),
                     ("ffffffff", 0xFFFFFFFF), ("one past", len(events) + 1)]:
    open(f"{sys.argv[1]}/{name}.mid", "wb").write(song(length))
PY

step "a damaged song on the command line of a new player"
"$player" "$out/fffffffe.mid" >"$out/player.log" 2>&1 &
pid=$!
pids+=("$pid")
main=$(wait_window "^Bazzo Gorble's")
damaged_file_ends "fffffffe.mid"

for name in "ffffffff" "one past"; do
  step "$name.mid handed to the running player"
  "$player" "$out/$name.mid" >"$out/second-$name.log" 2>&1 || fail "the hand-over ended with $?"
  damaged_file_ends "$name.mid"
done

# The same text for all three: the damaged file's, not a bound's that ran out ("took too long")
# nor a crash's. One byte past the end is the song that GStreamer's parser, too, calls damaged.
step "the three error windows say the same"
for name in "fffffffe" "ffffffff"; do
  same_error_text "$name.mid" "one past.mid"
done
echo "ok: the damaged file's text for each"

step "the next file opens"
"$player" "$out/whole.mid" >"$out/second-whole.log" 2>&1 || fail "the hand-over ended with $?"
wait_title "$main" "^Bazzo Gorble's - whole.mid\$" 100
[ -z "$(error_window)" ] || fail "an error window for the whole song"
echo "ok: the whole song opens after the damaged ones"

step "the player closes and ends with status 0"
close_window "$main"
wait_exit "$pid" 10
echo "e2e damaged MIDI: all checks passed"
