#!/usr/bin/env bash
# play_threads.sh [-n rounds] [player executable...]
# Where the wakes of a playing player come from: each player given (default build/gorble-player;
# give two to hold a change against the build before it) is started on the desktop of
# bench_desktop.sh (Xvfb, openbox, PulseAudio's null sink) with a 20 s WAV and a 20 s MP3, as
# "Open With" starts it, its window folded as start-up leaves it; from 2 s after the start, over
# 10 s, the context switches a second of each of its threads (voluntary and not, from
# /proc/<pid>/task/*/status) and the process's CPU seconds are taken. The players take turns,
# round after round (3 by default); every run's figures are printed, thread by thread, as
# "<thread> <wakes a second>". Passes or fails nothing; about 25 s a run.
set -euo pipefail
rounds=3
if [ "${1:-}" = "-n" ]; then rounds=$2; shift 2; fi
players=("$@")
[ ${#players[@]} -gt 0 ] || players=(build/gorble-player)
for i in "${!players[@]}"; do players[i]=$(realpath "${players[i]}"); done
for tool in "${players[@]}" ffmpeg sox openbox Xvfb pulseaudio dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (bench/desktop/setup.sh)" >&2; exit 2; }
done
# shellcheck source=bench/desktop/desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
seconds=10

switches() { awk '/ctxt_switches/ { s += $2 } END { print s + 0 }' "$1" 2>/dev/null || echo 0; }

# Plays $2 with player $1 and prints its threads' wakes a second and its CPU seconds.
threads_run() {
  local home=$work/home-$RANDOM$RANDOM pid task c0 c1 total=0 d
  local -A before=()
  mkdir -p "$home"
  HOME=$home setsid "$1" "$2" >"$work/run.log" 2>&1 </dev/null &
  pid=$!
  pids+=("$pid")
  sleep 2
  for task in /proc/"$pid"/task/*; do before[${task##*/}]=$(switches "$task/status"); done
  c0=$(cpu_seconds "$pid")
  sleep "$seconds"
  c1=$(cpu_seconds "$pid")
  for task in /proc/"$pid"/task/*; do
    d=$(($(switches "$task/status") - ${before[${task##*/}]:-0}))
    total=$((total + d))
    [ "$d" -gt 0 ] && printf '    %-20s %6s\n' "$(cat "$task/comm")" "$(calc "$d / $seconds" 1)"
  done
  printf '    %-20s %6s   CPU %s s\n' "all threads" "$(calc "$total / $seconds" 1)" \
    "$(calc "$c1 - $c0" 2)"
  kill -- -"$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sleep 0.5
}

start_desktop
export PULSE_COOKIE=$HOME/.config/pulse/cookie
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/bus.txt"
pids+=("$(sed -n 2p "$work/bus.txt")")
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/bus.txt")
export DBUS_SESSION_BUS_ADDRESS
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 20 sine 440 vol 0.3
ffmpeg -loglevel error -i "$work/tone.wav" -codec:a libmp3lame -b:a 128k "$work/tone.mp3"
echo "threads of the player while it plays: Xvfb $DISPLAY + openbox + PulseAudio null sink," \
  "$(nproc) cores, $rounds rounds of $seconds s measures, wakes a second"
order=("${!players[@]}")
for round in $(seq "$rounds"); do
  for file in tone.wav tone.mp3; do
    for n in "${order[@]}"; do
      echo "round $round, $file: ${players[n]}"
      threads_run "${players[n]}" "$work/$file"
    done
  done
  # shellcheck disable=SC2207
  order=($(printf '%s\n' "${order[@]}" | tac))
done
