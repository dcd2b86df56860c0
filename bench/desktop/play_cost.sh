#!/usr/bin/env bash
# play_cost.sh [-n rounds] [player executable...]
# The CPU that 20 s of playing costs, the part of bench_desktop.sh that changes with the playing
# path, in a few minutes: each player given (default build/gorble-player; give two to hold a
# change against the executable before it) opens the 20 s WAV, plays it, opens the 20 s MP3 and
# plays it, on the same desktop; gst-launch-1.0 playbin plays the same two files after them, and
# ffplay and mpv too with PLAY_COST_PEERS=all; and the floor of a player at this program's tick
# rate: build/bench-desktop-bare (PLAY_COST_BARE), a Qt window whose playbin plays the file while
# a 16 ms timer reads the position twice a tick. The players and peers take turns, round after
# round (3 by default), and the medians are printed with every run's figure. With
# PLAY_COST_ABOUT=1 each player then opens its About box and its CPU share over 10 s is taken
# (recorded by perf too, as <player number>-about-<round>.data).
# With PLAY_COST_PERF=<folder>, each player's play is recorded with `perf record -g` into
# <folder>/<player number>-<wav|mp3>-<round>.data (read with `perf report -i ... --sort dso,sym`);
# PLAY_COST_PERF_ARGS replaces -g (e.g. "--call-graph dwarf -F 500" where frame pointers lack).
set -euo pipefail
rounds=3
if [ "${1:-}" = "-n" ]; then rounds=$2; shift 2; fi
players=("$@")
[ ${#players[@]} -gt 0 ] || players=(build/gorble-player)
for i in "${!players[@]}"; do players[i]=$(realpath "${players[i]}"); done
peers=(gst qt)
bare=$(realpath "${PLAY_COST_BARE:-$(dirname "${BASH_SOURCE[0]}")/../../build/bench-desktop-bare}")
[ "${PLAY_COST_PEERS:-}" = all ] && peers+=(ffplay mpv)
for tool in "${players[@]}" "$bare" gst-launch-1.0 ffmpeg sox xdotool xprop openbox Xvfb pulseaudio; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (bench/desktop/setup.sh)" >&2; exit 2; }
done
# shellcheck source=bench/desktop/desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"

# play_20s, recorded by perf into $1 when PLAY_COST_PERF names a folder.
play_recorded() {
  [ -n "${PLAY_COST_PERF:-}" ] || { play_20s; return; }
  mkdir -p "$PLAY_COST_PERF"
  perf record -q ${PLAY_COST_PERF_ARGS:--g} -o "$PLAY_COST_PERF/$1" -p "$player_pid" >/dev/null 2>&1 &
  local perf_pid=$!
  play_20s
  kill -INT "$perf_pid"; wait "$perf_pid" 2>/dev/null || true
}

# One player, one round: sets cpu_<n>_wav and cpu_<n>_mp3 (lists of figures) for player n.
player_round() {
  local n=$1 round=$2 kind cpu
  player=${players[n]}
  start_player
  for kind in wav mp3; do
    open_file "$main" "$work/tone.$kind" >/dev/null
    read -r cpu _ <<<"$(play_recorded "$n-$kind-$round.data")"
    local -n runs=cpu_${n}_$kind
    runs+=("$cpu")
  done
  [ -z "${PLAY_COST_ABOUT:-}" ] || about_share "$n" "$round"
  stop_player
}

# The About box open and active: appends its share of a core over 10 s to about_<n>.
about_share() {
  local -n shares=about_$1
  click "$main" $((8 + 28 * 3 + 14)) 34
  click "$main" 185 65
  wait_window "^About Mad Bazzo Gorble's Media Player\$" >/dev/null
  sleep 0.5
  if [ -n "${PLAY_COST_PERF:-}" ]; then
    perf record -q ${PLAY_COST_PERF_ARGS:--g} -o "$PLAY_COST_PERF/$1-about-$2.data" \
      -p "$player_pid" >/dev/null 2>&1 &
    local perf_pid=$!
  fi
  shares+=("$(share_over "$player_pid" 10)")
  [ -z "${perf_pid:-}" ] || { kill -INT "$perf_pid"; wait "$perf_pid" 2>/dev/null || true; }
}

peer_round() {
  local kind cpu
  for kind in wav mp3; do
    read -r cpu _ <<<"$(peer_run gst-launch-1.0 -q playbin "uri=file://$work/tone.$kind")"
    gst_runs_+=("$kind:$cpu")
    read -r cpu _ <<<"$(peer_run "$bare" --gst --play "file://$work/tone.$kind")"
    qt_runs_+=("$kind:$cpu")
    [ ${#peers[@]} -gt 2 ] || continue
    read -r cpu _ <<<"$(peer_run ffplay -nodisp -autoexit -loglevel quiet "$work/tone.$kind")"
    ffplay_runs_+=("$kind:$cpu")
    read -r cpu _ <<<"$(peer_run mpv --no-video --really-quiet "$work/tone.$kind")"
    mpv_runs_+=("$kind:$cpu")
  done
}

# The figures of one kind from a list of "kind:figure" words.
of_kind() { tr ' ' '\n' | sed -n "s/^$1://p" | tr '\n' ' '; }

start_desktop
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 20 sine 440 vol 0.3
ffmpeg -loglevel error -i "$work/tone.wav" -codec:a libmp3lame -b:a 128k "$work/tone.mp3"
echo "play cost: Xvfb $DISPLAY + openbox + PulseAudio null sink, $(nproc) cores, $rounds rounds"
gst_runs_=() qt_runs_=() ffplay_runs_=() mpv_runs_=()
for n in "${!players[@]}"; do declare -a "cpu_${n}_wav=()" "cpu_${n}_mp3=()" "about_$n=()"; done
for round in $(seq "$rounds"); do
  for n in "${!players[@]}"; do player_round "$n" "$round"; done
  peer_round
done

printf '%-44s %8s %8s   %s\n' "20 s playing, CPU s (median)" WAV MP3 "all runs: WAV / MP3"
for n in "${!players[@]}"; do
  w="cpu_${n}_wav[@]" m="cpu_${n}_mp3[@]"
  printf '%-44s %8s %8s   %s / %s\n' "$n: $(basename "$(dirname "${players[n]}")")/$(basename "${players[n]}")" \
    "$(echo "${!w}" | median)" "$(echo "${!m}" | median)" "$(echo "${!w}")" "$(echo "${!m}")"
done
for peer in "${peers[@]}"; do
  r="${peer}_runs_[@]"
  w=$(echo "${!r}" | of_kind wav) m=$(echo "${!r}" | of_kind mp3)
  label="$peer (whole process)"
  [ "$peer" != qt ] || label="Qt window + playbin + 16 ms tick (whole)"
  printf '%-44s %8s %8s   %s/ %s\n' "$label" "$(echo "$w" | median)" \
    "$(echo "$m" | median)" "$w" "$m"
done
[ -z "${PLAY_COST_ABOUT:-}" ] || for n in "${!players[@]}"; do
  a="about_${n}[@]"
  printf '%-44s %8s   %s\n' "$n: About box open, % of a core (10 s)" "$(echo "${!a}" | median)" \
    "$(echo "${!a}")"
done
