#!/usr/bin/env bash
# Builds the fuzz targets (clang, ASan, UBSan) and runs each one from a seed corpus: the media
# files that the format tests made (in build/ and the test media cache), cut to their first 64 KiB, and every input that
# once made a target fail (fuzz/regressions/<target>), which must all pass.
#   fuzz/run.sh runs N      each target for N inputs (the test command's short run)
#   fuzz/run.sh seconds S   each target for S seconds (bench/fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-runs}
amount=${2:-20000}
out=build-fuzz
cmake -S fuzz -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  >/dev/null
cmake --build "$out" >/dev/null

seeds() { # target name -> file patterns of the media made by the tests
  case $1 in
    fuzz_wav_header) echo "wav WAV" ;;
    fuzz_mpeg_frames) echo "mp3 MP3" ;;
    fuzz_midi_retime) echo "mid MID" ;;
  esac
}
regressions() {
  case $1 in
    fuzz_wav_header) echo fuzz/regressions/wav ;;
    fuzz_mpeg_frames) echo fuzz/regressions/mpeg ;;
    fuzz_midi_retime) echo fuzz/regressions/midi ;;
  esac
}

case $mode in
  runs) limit=(-runs="$amount") ;;
  seconds) limit=(-max_total_time="$amount") ;;
  *) echo "usage: fuzz/run.sh runs N | seconds S" >&2; exit 2 ;;
esac

# The files that ffmpeg and sox wrote for the tests live outside the build tree.
media_cache=$(sed -n 's/^GORBLE_MEDIA_CACHE:PATH=//p' build/CMakeCache.txt 2>/dev/null || true)
[ -d "$media_cache" ] || media_cache=
for target in fuzz_wav_header fuzz_mpeg_frames fuzz_midi_retime; do
  corpus="$out/corpus/$target"
  mkdir -p "$corpus"
  for ext in $(seeds "$target"); do
    find build ${media_cache:+"$media_cache"} -path build/CMakeFiles -prune \
      -o -type f -name "*.$ext" -print 2>/dev/null |
      while read -r file; do
        head -c 65536 "$file" >"$corpus/seed-$(basename "$file" | md5sum | cut -c1-12)"
      done
  done
  regression_dir=$(regressions "$target")
  # Every input that once failed must pass now.
  if compgen -G "$regression_dir/*" >/dev/null; then
    "$out/$target" "$regression_dir"/* 2>&1 | tail -n 1
  fi
  echo "== $target: $(ls "$corpus" | wc -l) inputs in the corpus"
  "$out/$target" "${limit[@]}" -max_len=65536 -artifact_prefix="$out/$target-" \
    -print_final_stats=1 "$corpus" "$regression_dir" 2>"$out/$target.log" ||
    { tail -n 40 "$out/$target.log"; exit 1; }
  grep -E "DONE|^Done|stat::peak_rss_mb" "$out/$target.log"
done
