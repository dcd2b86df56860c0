#!/usr/bin/env bash
# e2e_attacker.sh <player executable> <attacker plug-in folder> <output folder>
# The built player on files that the tests' attacker plug-in (tests/sandbox) takes over the
# decoder with: under Xvfb with openbox, a silent PulseAudio and a session bus, with the plug-in
# on GStreamer's plug-in path of this run alone, each file is handed to the running player from
# the command line. A decoder that crashes, spins or allocates without end, and one that tries to
# write into HOME or to run a shell, each ends in the damaged file's error window; the player
# lives, idles and plays the next good file; nothing is written into HOME or /tmp.
set -euo pipefail
player=$1
plugins=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=tests/e2e/e2e_lib.sh
source "$here/e2e_lib.sh"
# shellcheck source=tests/e2e/e2e_damaged_lib.sh
source "$here/e2e_damaged_lib.sh"
rm -rf "$out" && mkdir -p "$out/home"
# A home and a registry of this run's own: the plug-in never reaches the user's registry.
export HOME="$out/home"
export GST_PLUGIN_PATH="$plugins"
export GST_REGISTRY="$out/registry.bin"
tag="e2e-$$"
export GORBLE_ATTACK_TAG="$tag"
gst-inspect-1.0 gorbleattacker >"$out/inspect.log" 2>&1 || fail "the attacker plug-in does not load"
start_desktop "$out"
start_session_bus

attack() { # name command: a file of the attacker's own type that tells it what to do
  { printf 'GORBLE-ATTACK\n%s\n' "$2"; head -c 4096 /dev/zero | tr '\0' ' '; } >"$out/$1"
}
attack "crash.mp3" crash
attack "loop.mp3" loop
attack "alloc.mp3" alloc
attack "write-home.mp3" "probe write-home"
attack "write-tmp.mp3" "probe write-tmp"
attack "exec.mp3" "probe exec"
# The damaged file's own error window, for comparison: a song whose track runs past its end.
python3 - "$out" <<'PY'
import struct, sys
events = b"\x00\xc0\x00" + b"\x00\x90\x3c\x64" + b"\x81\x40" + b"\x80\x3c\x40" + b"\x00\xff\x2f\x00"
open(f"{sys.argv[1]}/damaged.mid", "wb").write(
    b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(events) + 1)
    + events)
PY
sox -n -r 44100 -c 2 -b 16 "$out/good.wav" synth 1 sine 440 vol 0.3
ffmpeg -loglevel error -y -i "$out/good.wav" -b:a 128k "$out/good.mp3"

step "the player starts with a damaged song"
# Through a pipe: the decoder's lines (which layer stopped what) cannot grow a regular file.
"$player" "$out/damaged.mid" > >(cat >"$out/player.log") 2>&1 &
pid=$!
pids+=("$pid")
main=$(wait_window "^Bazzo Gorble's")
damaged_file_ends "damaged.mid"

plays_good_file() {
  "$player" "$out/good.mp3" >>"$out/handover.log" 2>&1 || fail "the hand-over ended with $?"
  wait_title "$main" "^Bazzo Gorble's - good.mp3\$" 100
  [ -z "$(error_window)" ] || fail "an error window for the good file after $1"
  echo "ok: the good file opens after $1"
}

for name in crash loop alloc write-home write-tmp exec; do
  step "$name.mp3 handed to the running player"
  "$player" "$out/$name.mp3" >>"$out/handover.log" 2>&1 || fail "the hand-over ended with $?"
  damaged_file_ends "$name.mp3"
  same_error_text "$name.mp3" "damaged.mid"
  idles "$name.mp3" 20
  plays_good_file "$name.mp3"
done

step "nothing of the attacker's is left behind"
[ ! -e "$HOME/gorble-attack-note" ] || fail "the attacker wrote into HOME"
[ ! -e "/tmp/gorble-attack-note-$tag" ] || fail "the attacker wrote into /tmp"
! grep -q "attack exec: succeeded" "$out/player.log" || fail "the attacker ran a shell"
# The decoders that were taken over are gone: only the open good file's and the one waiting
# for the next open are left.
ps -o pid,stat,args --ppid "$pid" | tee "$out/children.txt"
# (The pipe's reader is the player's child too.)
children=$(grep -c "gorble-decoder" "$out/children.txt" || true)
[ "$children" -le 2 ] || fail "$children processes are left beside the player"
echo "ok: no note in HOME or /tmp, no shell, $children decoders beside the player"

step "the player closes and ends with status 0"
close_window "$main"
wait_exit "$pid" 10
echo "e2e attacker: all checks passed"
