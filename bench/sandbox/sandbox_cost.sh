#!/usr/bin/env bash
# sandbox_cost.sh <build folder> [rounds]
# What the decoder's sandbox costs: the test harness (tests/sandbox) decodes the same files in a
# child with every layer and with none, as fast as the pipeline runs into fake sinks. Prints for
# each kind of file the medians of the whole child (fork, GStreamer's start, the sandbox, the
# decode to its end), of entering the sandbox alone, and of the child's peak resident memory.
# A figure, not a test. Needs sox and ffmpeg.
set -euo pipefail
build=$(realpath "$1")
rounds=${2:-9}
harness=$build/gorble-sandbox-harness
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now_us() { date +%s%6N; }

sox -n -r 44100 -c 2 -b 16 "$work/song.wav" synth 20 sine 440 vol 0.3
ffmpeg -loglevel error -y -i "$work/song.wav" -b:a 128k "$work/song.mp3"
ffmpeg -loglevel error -y -f lavfi -i testsrc=d=5:s=1280x720:r=25 -f lavfi -i sine=d=5 \
  -c:v mpeg4 -q:v 4 -c:a pcm_s16le "$work/movie.avi"
python3 - "$work/song.mid" <<'PY'
import struct, sys
events = b"\x00\xc0\x00"
for note in range(60, 72):
    events += bytes([0x00, 0x90, note, 0x64, 0x60, 0x80, note, 0x40])
events += b"\x00\xff\x2f\x00"
open(sys.argv[1], "wb").write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk"
                              + struct.pack(">I", len(events)) + events)
PY

"$harness" "$work/song.wav" >/dev/null 2>&1 # the registry, once
printf '%-10s %-6s %12s %14s %14s\n' file layers "child ms" "sandbox us" "peak KiB"
for file in song.wav song.mp3 song.mid movie.avi; do
  for layers in none all; do
    : >"$work/wall" && : >"$work/enter" && : >"$work/rss"
    for _ in $(seq "$rounds"); do
      start=$(now_us)
      # Through a pipe: the sandboxed child may not write to a regular file (its size limit).
      "$harness" --layers=$layers "$work/$file" 2>&1 | cat >"$work/out"
      echo $(( ($(now_us) - start) / 1000 )) >>"$work/wall"
      grep -q "decoded: end of stream" "$work/out" || { cat "$work/out"; exit 1; }
      sed -n 's/^sandbox: entered in \([0-9]*\) us$/\1/p' "$work/out" >>"$work/enter"
      sed -n 's/^child: peak resident \([0-9]*\) KiB$/\1/p' "$work/out" >>"$work/rss"
    done
    printf '%-10s %-6s %12s %14s %14s\n' "$file" "$layers" "$(median <"$work/wall")" \
      "$(median <"$work/enter")" "$(median <"$work/rss")"
  done
done
