#!/usr/bin/env bash
# startup.sh [build folder] [runs]
# The player's start-up on the desktop of bench_desktop.sh, against the bare Qt window with
# GStreamer initialised and a playbin made, and the bare Qt window alone, in alternation
# (9 runs of each unless told). Prints the median time from exec to the first window that the
# window manager takes on, then the start-up timeline of each program: the median time from exec
# at which each phase ended (the programs mark their phases when GORBLE_STARTUP_TIMELINE is set;
# "before main" is the loading of the program and its libraries). Passes or fails nothing.
# GORBLE_BEFORE=<another gorble-player> joins the alternation (an older build, to compare with).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-9}
player=$build/gorble-player
bare=$build/bench-desktop-bare
for tool in "$player" "$bare" xprop openbox Xvfb pulseaudio; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (bench/desktop/setup.sh)" >&2; exit 2; }
done
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop_lib.sh"
start_desktop
export GORBLE_STARTUP_TIMELINE=1
startup_hold_until=" painted"

# Appends one run's phases to $1 as "phase<TAB>ms since exec" lines; $2 is the time the window
# manager took the window on (ms).
timeline_of_run() {
  local out=$1 shown=$2 epoch t0
  t0=$(cat "$work/startup.t0")
  epoch=$(awk '/^timeline-main-epoch-us/ { print $2 }' "$work/startup.err")
  [ -n "$epoch" ] || return 0
  awk -v t0="$t0" -v epoch="$epoch" -v shown="$shown" '
    BEGIN { main = epoch / 1000 - t0 * 1000; printf "before main\t%.1f\n", main }
    /^timeline [0-9.]+ / {
      phase = $0; sub(/^timeline [0-9.]+ /, "", phase); sub(/ \(from .*$/, "", phase)
      printf "%s\t%.1f\n", phase, main + $2
    }
    END { printf "first window taken on by the window manager\t%s\n", shown }' \
    "$work/startup.err" >>"$out"
}

# One start of "$@": its time to the first window, and its phases into $work/<name>.phases.
start_once() {
  local name=$1 ms
  shift
  ms=$(startup_once "$@")
  echo "$ms" >>"$work/$name.shown"
  [ "$ms" = failed ] || timeline_of_run "$work/$name.phases" "$ms"
}

for i in $(seq "$runs"); do
  start_once player "$player"; sleep 0.2
  start_once gst "$bare" --gst; sleep 0.2
  start_once qt "$bare"; sleep 0.2
  if [ -n "${GORBLE_BEFORE:-}" ]; then start_once before "$GORBLE_BEFORE"; sleep 0.2; fi
  echo -n "." >&2
done
echo >&2

# The phases of one program in the order it marked them, with the median of each.
phase_table() {
  awk -F'\t' '
    !($1 in seen) { seen[$1] = ++n; name[n] = $1 }
    { v[$1] = v[$1] " " $2 }
    END { for (i = 1; i <= n; i++) print name[i] "\t" v[name[i]] }' "$work/$1.phases" |
    while IFS=$'\t' read -r phase values; do
      printf '  %-48s %8s ms\n' "$phase" "$(echo "$values" | median)"
    done
}

runs_of() { tr '\n' ' ' <"$work/$1.shown"; }
g=$(runs_of gst | median)
q=$(runs_of qt | median)
p=$(runs_of player | median)
echo "start-up, exec to the first window taken on (median of $runs, ms):"
echo "  gorble-player $p; Qt + gst_init + playbin $g ($(ratio "$p" "$g"));" \
  "bare Qt $q ($(ratio "$p" "$q"))"
if [ -n "${GORBLE_BEFORE:-}" ]; then
  b=$(runs_of before | median)
  echo "  the other build $b ($(ratio "$b" "$g") of Qt + GStreamer); all: $(runs_of before)"
fi
echo "  all runs: player $(runs_of player); Qt + GStreamer $(runs_of gst); Qt $(runs_of qt)"
for name in player gst qt; do
  case $name in
    player) echo "timeline of gorble-player (ms from exec, median):" ;;
    gst) echo "timeline of the Qt window with gst_init and a playbin:" ;;
    qt) echo "timeline of the bare Qt window:" ;;
  esac
  phase_table "$name"
done
