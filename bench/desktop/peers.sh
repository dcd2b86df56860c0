#!/usr/bin/env bash
# peers.sh [build folder] [rounds]
# The player against the desktop players a user would pick instead, each started from the
# command line with the file as "Open With" does, on the desktop of bench_desktop.sh (Xvfb,
# openbox, PulseAudio's null sink) with a private session bus: Audacious in its GTK and its Qt
# mode, qmmp, Celluloid and mpv with a window, those of them that are installed
# (bench/desktop/setup.sh). Every start gets a fresh HOME. The players take turns, round after
# round (2 by default), in the opposite order every other round, and the medians are printed.
#
# For each: start-up to its first window (ms); idle with nothing open for 15 s (% of a core,
# wakes a second); 15 s of playing a 20 s WAV and a 20 s MP3 (CPU s, wakes a second) and of a
# 3-minute MP3 (CPU s, wakes a second), each from 2 s after the start; the peak memory while
# playing the 3-minute MP3 (MiB). CPU and wakes are those of the whole process tree: a wake is
# a context switch of any thread (voluntary and not, from /proc/<pid>/task/*/status), close to
# what powertop counts. For the player also the wakes of its UI thread alone, and its window
# stays folded as start-up leaves it. Passes or fails nothing; takes about 4 minutes a round.
# PEERS_ONLY=<regular expression> keeps only the peers whose label it matches (PEERS_ONLY=GTK:
# Audacious in its GTK mode); PEERS_PLAYERS="<executable>..." adds other builds of the player,
# labelled by their file names, to hold a change against the build before it in the same run.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-2}
player=$build/gorble-player
for tool in "$player" ffmpeg sox xprop openbox Xvfb pulseaudio dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (bench/desktop/setup.sh)" >&2; exit 2; }
done
# shellcheck source=bench/desktop/desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
seconds=15

# The players: a label and the command that starts it; FILE stands for the file to open (none
# for the idle run).
labels=(gorble-player) commands=("$player FILE")
for other in ${PEERS_PLAYERS:-}; do
  command -v "$other" >/dev/null || { echo "missing: $other" >&2; exit 2; }
  labels+=("$(basename "$other")") commands+=("$(realpath "$other") FILE")
done
peer() {
  [[ -z ${PEERS_ONLY:-} || $1 =~ $PEERS_ONLY ]] || return 0
  if command -v "$2" >/dev/null; then labels+=("$1") commands+=("$3"); fi
}
peer "Audacious (GTK)" audacious "audacious --gtk FILE"
peer "Audacious (Qt)" audacious "audacious --qt FILE"
peer qmmp qmmp "qmmp FILE"
peer Celluloid celluloid "celluloid FILE"
peer "mpv (window)" mpv "mpv --force-window=yes --idle=yes FILE"

# --- the process tree -------------------------------------------------------------------------
# Context switches of every thread of the tree; with "ui", of the first process's main thread.
switches_of() { awk '/ctxt_switches/ { s += $2 } END { print s + 0 }' "$@" 2>/dev/null || echo 0; }
tree_switches() {
  local p files=()
  for p in $(tree "$1"); do files+=(/proc/"$p"/task/*/status); done
  switches_of "${files[@]}"
}
ui_switches() { switches_of "/proc/$1/task/$1/status"; }
# --- one run ----------------------------------------------------------------------------------
# The command of player n with FILE replaced by $2 (nothing for an empty $2).
command_of() {
  local cmd=${commands[$1]}
  echo "${cmd//FILE/$2}"
}

# Starts player n on file $2 with a fresh HOME, waits $3 seconds, then measures over $seconds:
# prints "CPU-seconds wakes/s ui-wakes/s peak-MiB".
measure_run() {
  local n=$1 file=$2 settle=$3 pid c0 c1 s0 s1 u0 u1 t0 t1 hwm
  local home=$work/home-$RANDOM$RANDOM
  mkdir -p "$home"
  # shellcheck disable=SC2046
  HOME=$home setsid $(command_of "$n" "$file") >"$work/run.log" 2>&1 </dev/null &
  pid=$!
  pids+=("$pid")
  sleep "$settle"
  c0=$(tree_cpu "$pid"); s0=$(tree_switches "$pid"); u0=$(ui_switches "$pid"); t0=$(now)
  sleep "$seconds"
  c1=$(tree_cpu "$pid"); s1=$(tree_switches "$pid"); u1=$(ui_switches "$pid"); t1=$(now)
  hwm=$(tree_hwm "$pid")
  kill -- -"$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sleep 0.5
  awk -v c="$(calc "$c1 - $c0")" -v s=$((s1 - s0)) -v u=$((u1 - u0)) -v t="$(calc "$t1 - $t0")" \
    -v m="$hwm" 'BEGIN { printf "%.2f %.1f %.1f %s\n", c, s / t, u / t, m }'
}

startup_run() {
  local home=$work/home-$RANDOM$RANDOM
  mkdir -p "$home"
  # shellcheck disable=SC2046
  HOME=$home startup_once $(command_of "$1" "")
}

# Appends the figures of one round of player n to its lists.
player_round() {
  local n=$1 cpu wakes ui mib
  local -n st=startup_$n idle_cpu=idlecpu_$n idle_w=idlewakes_$n idle_u=idleui_$n
  local -n wav_c=wavcpu_$n wav_w=wavwakes_$n mp3_c=mp3cpu_$n mp3_w=mp3wakes_$n
  local -n song_c=songcpu_$n song_w=songwakes_$n song_u=songui_$n peak=peak_$n
  st+=("$(startup_run "$n")")
  read -r cpu wakes ui _ <<<"$(measure_run "$n" "" 6)"
  idle_cpu+=("$(calc "100 * $cpu / $seconds" 2)") idle_w+=("$wakes") idle_u+=("$ui")
  read -r cpu wakes _ _ <<<"$(measure_run "$n" "$work/tone.wav" 2)"
  wav_c+=("$cpu") wav_w+=("$wakes")
  read -r cpu wakes _ _ <<<"$(measure_run "$n" "$work/tone.mp3" 2)"
  mp3_c+=("$cpu") mp3_w+=("$wakes")
  read -r cpu wakes ui mib <<<"$(measure_run "$n" "$work/song.mp3" 2)"
  song_c+=("$cpu") song_w+=("$wakes") song_u+=("$ui") peak+=("$mib")
}

# --- the run ----------------------------------------------------------------------------------
start_desktop
# The players find the sound server's cookie under their own HOME no more.
export PULSE_COOKIE=$HOME/.config/pulse/cookie
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/bus.txt"
pids+=("$(sed -n 2p "$work/bus.txt")")
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/bus.txt")
export DBUS_SESSION_BUS_ADDRESS
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 20 sine 440 vol 0.3
ffmpeg -loglevel error -i "$work/tone.wav" -codec:a libmp3lame -b:a 128k "$work/tone.mp3"
sox -n -r 44100 -c 2 -b 16 "$work/song.wav" synth 180 sine 330 vol 0.3
ffmpeg -loglevel error -i "$work/song.wav" -codec:a libmp3lame -b:a 192k "$work/song.mp3"
echo "desktop players: Xvfb $DISPLAY + openbox + PulseAudio null sink + session bus," \
  "$(nproc) cores, $rounds rounds of $seconds s measures"
for n in "${!labels[@]}"; do
  for list in startup idlecpu idlewakes idleui wavcpu wavwakes mp3cpu mp3wakes songcpu \
    songwakes songui peak; do declare -a "${list}_$n=()"; done
done
order=("${!labels[@]}")
for round in $(seq "$rounds"); do
  for n in "${order[@]}"; do
    echo "round $round: ${labels[n]}" >&2
    player_round "$n"
  done
  # shellcheck disable=SC2207
  order=($(printf '%s\n' "${order[@]}" | tac))
done

row() {
  local what=$1 list=$2 n line
  line=$(printf '%-40s' "$what")
  for n in "${!labels[@]}"; do line+=$(printf ' %15s' "$(med "${list}_$n")"); done
  echo "$line"
}
echo
header=$(printf '%-40s' "")
for label in "${labels[@]}"; do header+=$(printf ' %15s' "$label"); done
echo "$header"
row "start-up to its window, ms" startup
row "idle, nothing open, % of a core" idlecpu
row "idle, wakes a second (all threads)" idlewakes
row "idle, wakes a second (UI thread)" idleui
row "20 s WAV, CPU s over $seconds s" wavcpu
row "20 s WAV, wakes a second" wavwakes
row "20 s MP3, CPU s over $seconds s" mp3cpu
row "20 s MP3, wakes a second" mp3wakes
row "3-minute MP3, CPU s over $seconds s" songcpu
row "3-minute MP3, wakes a second" songwakes
row "3-minute MP3, wakes a second (UI thread)" songui
row "peak memory playing, MiB" peak
echo "(medians of $rounds rounds; the UI thread is the first process's main thread)"
