#!/usr/bin/env bash
# bench_desktop.sh [build folder]
# The player on a real desktop, against its peers in the same run: an X server (Xvfb), a window
# manager (openbox) and a sound server with a silent output (PulseAudio's null sink), media made
# here (sox, ffmpeg). The player is driven as a person drives it, with xdotool. Prints figures with
# their ratios; it passes or fails nothing. Takes about four minutes.
# The peers come from bench/desktop/setup.sh (gst-launch-1.0, ffplay, mpv).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
player=$build/gorble-player
bare=$build/bench-desktop-bare
timers=$build/bench-desktop-timers
for tool in "$player" "$bare" "$timers" gst-launch-1.0 ffplay ffmpeg mpv sox xdotool xprop openbox \
  Xvfb pulseaudio; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (bench/desktop/setup.sh)" >&2; exit 2; }
done
# shellcheck source=bench/desktop/desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"

# The main window's timers on the toolkit's grid and as plain coarse Qt timers, taken in turns
# (grid, coarse, three times); sets grid_runs and coarse_runs to what each run printed.
timer_runs() {
  local variant
  grid_runs=() coarse_runs=()
  for _ in 1 2 3; do
    for variant in grid coarse; do
      local -n runs=${variant}_runs
      runs+=("$("$timers" "--$variant" "$work/tone.wav" 8)")
    done
  done
}

# The median over runs of field $1 of bench-desktop-timers' line:
# idle <wakes/s> <CPU %> playing <wakes/s> <CPU %> ...
timer_field() {
  local field=$1
  shift
  local line
  for line in "$@"; do echo "$line" | awk -v f="$field" '{ print $f }'; done | tr '\n' ' ' | median
}

# --- the run ----------------------------------------------------------------------------------
row() { printf '%-52s %12s   %s\n' "$1" "$2" "${3:-}"; }

start_desktop
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 20 sine 440 vol 0.3
ffmpeg -loglevel error -i "$work/tone.wav" -codec:a libmp3lame -b:a 128k "$work/tone.mp3"
echo "desktop benchmark: Xvfb $DISPLAY + openbox + PulseAudio null sink, $(nproc) cores"

st_player=$(startup_median "$player")
st_gst=$(startup_median "$bare" --gst)
st_qt=$(startup_median "$bare")

"$bare" --gst --timers >/dev/null 2>&1 &
bare_pid=$!; pids+=("$bare_pid")
sleep 3
idle_bare=$(share_over "$bare_pid" 10)
kill "$bare_pid"; wait "$bare_pid" 2>/dev/null || true

start_player
idle_player=$(share_over "$player_pid" 10)
open_wav=() open_mp3=()
for _ in 1 2; do
  open_wav+=("$(open_file "$main" "$work/tone.wav")")
  open_mp3+=("$(open_file "$main" "$work/tone.mp3")")
done
open_wav+=("$(open_file "$main" "$work/tone.wav")")
read -r cpu_wav rss_wav <<<"$(play_20s)"
stop_player

start_player
open_mp3+=("$(open_file "$main" "$work/tone.mp3")")
read -r cpu_mp3 rss_mp3 <<<"$(play_20s)"
click "$main" $((8 + 28 * 3 + 14)) 34
click "$main" 185 65
about=$(wait_window "^About Mad Bazzo Gorble's Media Player\$")
sleep 0.5
about_share=$(share_over "$player_pid" 10)
stop_player

timer_runs

pre_wav=$(gst_preroll "$work/tone.wav")
pre_mp3=$(gst_preroll "$work/tone.mp3")
read -r gst_wav gst_wav_rss <<<"$(peer_run gst-launch-1.0 -q playbin "uri=file://$work/tone.wav")"
read -r gst_mp3 gst_mp3_rss <<<"$(peer_run gst-launch-1.0 -q playbin "uri=file://$work/tone.mp3")"
read -r ff_wav ff_wav_rss <<<"$(peer_run ffplay -nodisp -autoexit -loglevel quiet "$work/tone.wav")"
read -r ff_mp3 ff_mp3_rss <<<"$(peer_run ffplay -nodisp -autoexit -loglevel quiet "$work/tone.mp3")"
read -r mpv_wav mpv_wav_rss <<<"$(peer_run mpv --no-video --really-quiet "$work/tone.wav")"
read -r mpv_mp3 mpv_mp3_rss <<<"$(peer_run mpv --no-video --really-quiet "$work/tone.mp3")"

ow=$(echo "${open_wav[*]}" | median)
om=$(echo "${open_mp3[*]}" | median)
echo
row "what" "gorble" "against"
row "open, Return to caption, WAV (median of 3, ms)" "$ow" \
  "gst-launch preroll $pre_wav ms: $(ratio "$ow" "$pre_wav")  (all: ${open_wav[*]})"
row "open, Return to caption, MP3 (median of 3, ms)" "$om" \
  "gst-launch preroll $pre_mp3 ms: $(ratio "$om" "$pre_mp3")  (all: ${open_mp3[*]})"
for kind in wav mp3; do
  k=${kind^^}
  c=cpu_$kind; g=gst_$kind; f=ff_$kind; m=mpv_$kind
  row "20 s $k playing, CPU s (Play to +20 s)" "${!c}" \
    "gst-launch ${!g} $(ratio "${!c}" "${!g}"), ffplay ${!f} $(ratio "${!c}" "${!f}"),\
 mpv ${!m} $(ratio "${!c}" "${!m}")"
  r=rss_$kind; gr=gst_${kind}_rss; fr=ff_${kind}_rss; mr=mpv_${kind}_rss
  row "  peak RSS of the process, MiB" "${!r}" "gst-launch ${!gr}, ffplay ${!fr}, mpv ${!mr}"
done
row "About box open and active, % of a core (10 s)" "$about_share" \
  "goal 3 %: $(ratio "$about_share" 3)"
row "start-up to the main window shown (median of 7, ms)" "$st_player" \
  "Qt + gst_init + playbin $st_gst ms: $(ratio "$st_player" "$st_gst");\
 bare Qt $st_qt ms: $(ratio "$st_player" "$st_qt")"
row "idle, nothing open, % of a core (10 s)" "$idle_player" \
  "Qt + GStreamer + the same timers doing nothing $idle_bare %:\
 $(ratio "$idle_player" "$idle_bare")"
for kind in idle playing; do
  f=$([ "$kind" = idle ] && echo 2 || echo 5)
  gw=$(timer_field "$f" "${grid_runs[@]}"); cw=$(timer_field "$f" "${coarse_runs[@]}")
  row "timers on the grid, $kind: UI wakes/s (median of 3)" "$gw" \
    "Qt::CoarseTimer $cw: $(ratio "$gw" "$cw")"
  gc=$(timer_field $((f + 1)) "${grid_runs[@]}"); cc=$(timer_field $((f + 1)) "${coarse_runs[@]}")
  row "  CPU, % of a core (8 s)" "$gc" "Qt::CoarseTimer $cc: $(ratio "$gc" "$cc")"
done
gg=$(timer_field 12 "${grid_runs[@]}"); cg=$(timer_field 12 "${coarse_runs[@]}")
row "  53 ticks of a 16 ms timer while playing, ms" "$gg" "Qt::CoarseTimer $cg; 848 exactly"
echo "(timers: grid runs: ${grid_runs[*]}; coarse runs: ${coarse_runs[*]})"
echo "(peers: CPU and peak RSS of the whole process, start to end of the 20 s file)"
