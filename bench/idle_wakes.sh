#!/usr/bin/env bash
# idle_wakes.sh <player executable> [seconds] [display]
# How often the idle player wakes: the player is started under its own Xvfb with nothing to
# play, left through start-up, then its voluntary context switches (of all its threads; each
# one is a sleep that ended) are counted over the given seconds (30 unless told). Once without
# a session bus, once with a private one (the MPRIS2 service on). Prints wakes a second for
# each. When the player's build folder holds bench-desktop-bare, that baseline (Qt, GStreamer
# and free-running timers of the player's intervals, see BareWindow.cpp) is measured first.
set -euo pipefail
player=$1
seconds=${2:-30}
display=${3:-:72}
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x768x24 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

switches() {
  local total=0 f n
  for f in /proc/"$1"/task/*/status; do
    n=$(awk '/^voluntary_ctxt_switches/ {s += $2} END {print s + 0}' "$f" 2>/dev/null || echo 0)
    total=$((total + n))
  done
  echo "$total"
}

measure() {
  local label=$1 pid before after
  shift
  "$@" >"$work/log" 2>&1 &
  pid=$!
  pids+=("$pid")
  sleep 6 # start-up tick and splash are over
  before=$(switches "$pid")
  sleep "$seconds"
  after=$(switches "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v l="$label" -v d=$((after - before)) -v s="$seconds" \
    'BEGIN {printf "%-14s %8.1f wakes/s (%d in %d s)\n", l, d / s, d, s}'
}

bare=$(dirname "$player")/bench-desktop-bare
[ -x "$bare" ] && DBUS_SESSION_BUS_ADDRESS= measure "bare baseline" "$bare" --gst --timers
DBUS_SESSION_BUS_ADDRESS= measure "no bus" "$player"
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/bus.txt"
pids+=("$(sed -n 2p "$work/bus.txt")")
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/bus.txt") measure "session bus" "$player"
