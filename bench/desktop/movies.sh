#!/usr/bin/env bash
# movies.sh [build folder] [rounds] [players: all (the default) or ours]
# Movies in the player against the video players people pick: mpv with its default output and
# with --vo=x11, Celluloid, Totem and Parole, those that are installed (bench/desktop/setup.sh;
# one that is missing or does not play prints "-"). Each is started from the command line with
# the file, as "Open With" does, on Xvfb (no GPU: OpenGL outputs draw with llvmpipe) with
# openbox, PulseAudio's null sink and a private session bus, with a fresh HOME. The movies are
# written by ffmpeg at the start: 20 s of a moving test picture with AAC sound, as a 720p H.264
# and as a 1080p HEVC ('hvc1', as phones record) QuickTime movie, 30 pictures a second, and the
# 1080p HEVC one as a phone held upright writes it (a quarter turn in its picture track's matrix,
# gorble-turn-movie: it shows 1080 x 1920), which shows what turning the pictures costs; the
# screen is large enough for each to show at its size.
#
# For each player and movie, from 2 s after the start, over 12 s: CPU seconds of the whole
# process tree, its peak memory (the sum of each process's peak resident set, MiB) and the
# pictures that reached the screen a second (bench-frame-count: drawings of at least a quarter
# of the movie's width and height, told by the X server's DAMAGE, so that a player that shows
# the movie scaled down into a window of its own size counts too; a player that drops pictures
# is not lighter). For this player the peak is also split: its own process's peak, and the
# rest of its tree's (the decoder processes, one a file, and the one started ahead for the next
# open). The players take turns, in the opposite order every other round (2 rounds unless
# told), and the medians are printed. Passes or fails nothing; about 4 minutes a round with
# every peer, plus the writing of the movies.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-2}
players=${3:-all}
player=$build/gorble-player
counter=$build/bench-frame-count
turn_movie=$build/gorble-turn-movie
for tool in "$player" "$counter" "$turn_movie" ffmpeg openbox Xvfb pulseaudio dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (bench/desktop/setup.sh)" >&2; exit 2; }
done
# shellcheck source=bench/desktop/desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
seconds=12
settle=2
fps=30

labels=(gorble-player) commands=("$player FILE")
peer() {
  [ "$players" = ours ] && return
  labels+=("$1")
  if command -v "$2" >/dev/null; then commands+=("$3"); else commands+=(""); fi
}
peer mpv mpv "mpv FILE"
peer "mpv --vo=x11" mpv "mpv --vo=x11 FILE"
peer Celluloid celluloid "celluloid FILE"
peer Totem totem "totem FILE"
peer Parole parole "parole FILE"

# Starts player n on movie $2 (its size $3) with a fresh HOME, waits $settle seconds, then
# measures over $seconds: prints "CPU-seconds peak-MiB pictures-a-second own-peak-MiB", or
# "- - - -" when the player is not installed or is gone before the end.
measure_run() {
  local n=$1 file=$2 size=$3 pid c0 c1 hwm shown elapsed
  local cmd=${commands[$n]} home=$work/home-$RANDOM$RANDOM
  [ -n "$cmd" ] || { echo "- - - -"; return; }
  mkdir -p "$home"
  # shellcheck disable=SC2046
  HOME=$home setsid ${cmd//FILE/$file} >"$work/run-$n.log" 2>&1 </dev/null &
  pid=$!
  pids+=("$pid")
  sleep "$settle"
  c0=$(tree_cpu "$pid")
  read -r shown elapsed <<<"$("$counter" "$seconds" $((${size%x*} / 4)) $((${size#*x} / 4)))"
  c1=$(tree_cpu "$pid")
  hwm=$(tree_hwm "$pid")
  own=$(peak_rss_mib "$pid" 2>/dev/null || echo -)
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "- - - -"
  else
    awk -v c="$(calc "$c1 - $c0")" -v m="$hwm" -v s="$shown" -v t="$elapsed" -v o="$own" \
      'BEGIN { printf "%.2f %s %.1f %s\n", c, m, s / t, o }'
  fi
  kill -- -"$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sleep 0.5
}

screen=2560x2160
start_desktop "$screen"
export PULSE_COOKIE=$HOME/.config/pulse/cookie
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/bus.txt"
pids+=("$(sed -n 2p "$work/bus.txt")")
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/bus.txt")
export DBUS_SESSION_BUS_ADDRESS
echo "writing the movies..." >&2
sound=(-f lavfi -i "sine=frequency=440:duration=20" -c:a aac -b:a 128k)
ffmpeg -loglevel error -nostdin -f lavfi -i "testsrc2=size=1280x720:rate=$fps:duration=20" \
  "${sound[@]}" -c:v libx264 -preset veryfast -b:v 4M -pix_fmt yuv420p "$work/h264-720p.mov"
ffmpeg -loglevel error -nostdin -f lavfi -i "testsrc2=size=1920x1080:rate=$fps:duration=20" \
  "${sound[@]}" -c:v libx265 -preset ultrafast -b:v 6M -tag:v hvc1 -pix_fmt yuv420p \
  -x265-params log-level=error "$work/hevc-1080p.mov"
cp "$work/hevc-1080p.mov" "$work/hevc-1080p-upright.mov"
"$turn_movie" "$work/hevc-1080p-upright.mov" 0 1 -1 0
movies=("h264-720p.mov|1280x720|720p H.264" "hevc-1080p.mov|1920x1080|1080p HEVC"
  "hevc-1080p-upright.mov|1080x1920|1080p HEVC turned upright")
echo "movies: Xvfb $DISPLAY $screen + openbox + PulseAudio null sink + session bus," \
  "$(nproc) cores, $rounds rounds of $seconds s measures from ${settle} s after the start," \
  "$fps pictures a second in each movie"

for n in "${!labels[@]}"; do
  for m in "${!movies[@]}"; do
    for list in cpu peak shown own; do declare -a "${list}_${n}_${m}=()"; done
  done
done
order=("${!labels[@]}")
for round in $(seq "$rounds"); do
  for n in "${order[@]}"; do
    for m in "${!movies[@]}"; do
      IFS='|' read -r file size _ <<<"${movies[$m]}"
      echo "round $round: ${labels[n]}, $file" >&2
      declare -n cpu=cpu_${n}_${m} peak=peak_${n}_${m} shown=shown_${n}_${m} own=own_${n}_${m}
      read -r c p s o <<<"$(measure_run "$n" "$work/$file" "$size")"
      cpu+=("$c") peak+=("$p") shown+=("$s") own+=("$o")
      unset -n cpu peak shown own
    done
  done
  # shellcheck disable=SC2207
  order=($(printf '%s\n' "${order[@]}" | tac))
done

echo
line="| |"
for label in "${labels[@]}"; do line+=" $label |"; done
echo "$line"
echo "|---|$(printf -- '---|%.0s' "${labels[@]}")"
for m in "${!movies[@]}"; do
  IFS='|' read -r _ _ title <<<"${movies[$m]}"
  for what in "cpu|CPU s / $seconds s" "peak|peak MiB" "own|peak MiB of its own process" \
    "shown|pictures shown a second (of $fps)"; do
    line="| $title, ${what#*|} |"
    for n in "${!labels[@]}"; do
      if [ "${what%%|*}" = own ] && [ "$n" != 0 ]; then line+=" |"; continue; fi
      line+=" $(med "${what%%|*}_${n}_${m}") |"
    done
    echo "$line"
  done
done
echo "(medians of $rounds rounds)"
