#!/usr/bin/env bash
# e2e_damagedfiles.sh <player executable> <output folder>
# The built player on damaged files on which GStreamer 1.22's own elements spin, stall or give
# up: WAVs with a LIST chunk of size 0 and of size 1, a .RAW file that begins with RealMedia's
# magic, AVIs whose headers announce a movie whose frames never come, an ASF (WMA) whose
# packets are 4 GiB each, and a MIDI song with a system message among its events. Each is handed
# to the running player from the command line, under Xvfb with openbox, a silent PulseAudio and
# a session bus. For each the player lives, shows what it shows for that file (the damaged
# file's error window, or the file opened with its length), idles, and plays a good file next.
set -euo pipefail
player=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=tests/e2e/e2e_lib.sh
source "$here/e2e_lib.sh"
# shellcheck source=tests/e2e/e2e_damaged_lib.sh
source "$here/e2e_damaged_lib.sh"
rm -rf "$out" && mkdir -p "$out"

# The good files come from sox and ffmpeg; the damage is done to them here.
sox -n -r 22050 -c 1 -b 16 "$out/good.wav" synth 3 sine 440
ffmpeg -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i sine=d=2 -t 2 \
  -c:v mjpeg -c:a pcm_s16le "$out/movie.avi"
ffmpeg -loglevel error -y -f lavfi -i sine=d=2 -c:a wmav2 "$out/sound.wma"
python3 - "$out" <<'PY'
import struct, sys, uuid
out = sys.argv[1]
def write(name, data):
    open(f"{out}/{name}", "wb").write(data)
wav = open(f"{out}/good.wav", "rb").read()
fmt_end = 20 + struct.unpack("<I", wav[16:20])[0]
# A LIST chunk of size 0, and one of size 1 (its byte and the pad byte), after the format.
for name, chunk in (("list-0.wav", b"LIST" + struct.pack("<I", 0)),
                    ("list-1.wav", b"LIST" + struct.pack("<I", 1) + b"I\0")):
    data = wav[:fmt_end] + chunk + wav[fmt_end:]
    write(name, data[:4] + struct.pack("<I", len(data) - 8) + data[8:])
# RealMedia's file header, then bytes: two seconds of the RAW format's 16-bit stereo at 44.1 kHz.
head = b".RMF" + struct.pack(">IHII", 18, 0, 0, 4)
write("realmedia.raw", head + bytes(i * 7 % 251 for i in range(2 * 176400 - len(head))))
# The AVI's headers whole, which announce a video and a sound stream, and none of their frames;
# and its first 2 KiB, cut inside the headers, on which avidemux now and then gives up unheard
# and the movie never prerolls.
avi = open(f"{out}/movie.avi", "rb").read()
write("no-frames.avi", avi[:avi.find(b"movi") + 4])
write("cut-header.avi", avi[:2048])
# The File Properties object's smallest and largest packet: 4 GiB less one byte.
asf = bytearray(open(f"{out}/sound.wma", "rb").read())
at = asf.find(uuid.UUID("8CABDCA1-A947-11CF-8EE4-00C00C205365").bytes_le)
assert at > 0
asf[at + 92:at + 100] = struct.pack("<II", 0xFFFFFFFF, 0xFFFFFFFF)
write("huge-packets.wma", bytes(asf))
# A song whose tempo's FF reads FE, a real-time message: GStreamer 1.22's parser spins on it.
events = bytes.fromhex("00fe510307a120" "00c000" "00903c646080" "3c40" "00903d646080" "3d40"
                       "00ff2f00")
def song(track):
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track))
track = events
write("system-message.mid", song(track) + track)
# The damaged file's text, from a song cut one byte short: the window the others must match.
whole = bytes.fromhex("00903c6460803c40" "00ff2f00")
write("cut-short.mid", song(whole) + whole[:-1])
# The text of a file in no format that GStreamer knows, from bytes that are no format at all.
write("noise.wma", bytes((i * 131 + 17) % 256 for i in range(8192)))
PY

start_desktop "$out"
start_session_bus

# The file of $1 is the player's, it plays, and no error window shows.
good_file_plays() {
  local s=""
  wait_title "$main" "^Bazzo Gorble's - $1\$" 100
  for _ in $(seq 50); do
    s=$(playerctl -p gorble status 2>/dev/null || true)
    [ "$s" = Playing ] && break
    sleep 0.1
  done
  [ "$s" = Playing ] || fail "$1 is '$s', not Playing"
  [ -z "$(error_window)" ] || fail "an error window for $1"
  echo "ok: $1 plays"
}

# The file of $1 opened: its title, no error window for a second and a half, and MPRIS2's
# length (µs) is $2.
opens_with_length() {
  local length=""
  wait_title "$main" "^Bazzo Gorble's - $1\$" 100
  for _ in $(seq 15); do
    [ -z "$(error_window)" ] || fail "an error window for $1"
    kill -0 "$pid" 2>/dev/null || fail "the player died on $1"
    sleep 0.1
  done
  length=$(playerctl -p gorble metadata mpris:length 2>/dev/null || true)
  [ "$length" = "$2" ] || fail "$1 is $length µs long, not $2"
  echo "ok: $1 opens, $length µs long"
}

hand_over() { "$player" "$out/$1" >>"$out/hand-over.log" 2>&1 || fail "the hand-over ended with $?"; }

step "the player with a good file"
"$player" "$out/good.wav" >"$out/player.log" 2>&1 &
pid=$!
pids+=("$pid")
main=$(wait_window "^Bazzo Gorble's")
good_file_plays good.wav

# The two error texts the files below may end in: a damaged file's, and an unknown format's.
for name in cut-short.mid noise.wma; do
  step "the error text for $name"
  hand_over "$name"
  damaged_file_ends "$name"
done
differ=$(compare -metric AE "$out/error-cut-short.mid.png" "$out/error-noise.wma.png" null: 2>&1 \
  || true)
[ "${differ%% *}" != 0 ] || fail "the damaged file's text and the unknown format's are the same"

# GStreamer's WAV parser spins on these; the file plays, and its length is the sound's.
for name in list-0.wav list-1.wav; do
  step "$name"
  hand_over "$name"
  opens_with_length "$name" 3000000
  idles "$name" 30
  hand_over good.wav
  good_file_plays good.wav
done

# A .RAW file is read as sound by its name, whatever its first bytes say.
step "realmedia.raw"
hand_over realmedia.raw
opens_with_length realmedia.raw 2000000
idles realmedia.raw 30
hand_over good.wav
good_file_plays good.wav

# ASF's demuxer takes a packet of 4 GiB for no ASF at all, which the player calls an unknown
# format: its own error, not a stall nor a crash.
for row in "no-frames.avi cut-short.mid" "cut-header.avi cut-short.mid" \
            "huge-packets.wma noise.wma" \
            "system-message.mid cut-short.mid"; do
  read -r name text <<<"$row"
  step "$name"
  hand_over "$name"
  damaged_file_ends "$name"
  same_error_text "$name" "$text"
  idles "$name" 30
  hand_over good.wav
  good_file_plays good.wav
done

step "the player closes and ends with status 0"
close_window "$main"
wait_exit "$pid" 10
echo "e2e damaged files: all checks passed"
