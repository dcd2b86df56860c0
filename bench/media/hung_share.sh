#!/usr/bin/env bash
# hung_share.sh <player executable> <output folder>
# The built player on a share that stops answering: an MP3 given on the command line whose
# every read blocks, served by the tests' FUSE file system (tests/media/hangfs.py, needs
# /dev/fuse and python3-fusepy). Prints, in seconds: the main window to the error window, the
# close of the main window to its window gone, and then, once the share answers again, the
# player's exit status. Figures, never pass or fail.
set -euo pipefail
player=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/e2e/e2e_lib.sh"

rm -rf "$out" && mkdir -p "$out/source" "$out/mount"
start_desktop "$out"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=330:duration=20" -c:a libmp3lame \
  "$out/source/song.mp3"
echo "song.mp3 hang 0" >"$out/rules"
/usr/bin/python3 "$here/../../tests/media/hangfs.py" "$out/source" "$out/mount" "$out/rules" \
  "$out/fs.log" 2>"$out/fs.err" &
pids+=($!)
for _ in $(seq 100); do [ -e "$out/mount/song.mp3" ] && break; sleep 0.05; done
seconds() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }'; }

"$player" "$out/mount/song.mp3" >"$out/player.log" 2>&1 &
pid=$!
main=$(wait_window "^Bazzo Gorble's Media Player\$")
shown=$(date +%s.%N)
error=$(wait_window "^Error!\$" 300)
echo "main window to error window: $(seconds "$shown") s"
shoot "$out/error.png"
for _ in 1 2 3; do # the open's error, then the fallback's if it fails too
  id=$(xdotool search --onlyvisible --name "^Error!\$" 2>/dev/null | head -n 1) || true
  [ -z "$id" ] && break
  close_window "$id"
  sleep 0.5
done
closing=$(date +%s.%N)
close_window "$main"
for _ in $(seq 300); do
  xdotool search --onlyvisible --name "^Bazzo Gorble's Media Player\$" >/dev/null 2>&1 || break
  sleep 0.02
done
echo "close to main window gone: $(seconds "$closing") s"
sleep 1
there=$(kill -0 "$pid" 2>/dev/null && echo yes || echo no)
echo "player process still there 1 s later (a thread in a FUSE read): $there"
: >"$out/rules" # the share answers again
status=0
wait "$pid" || status=$?
echo "after the share answers: exit status $status, $(seconds "$closing") s after the close"
