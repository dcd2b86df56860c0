#!/usr/bin/env bash
# with_desktop.sh <program> [args...]
# Runs one test program on a desktop of its own: an X server (Xvfb picks a free display
# itself) with the openbox window manager.
set -euo pipefail
program=$1
shift
display_file=$(mktemp)
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$display_file" 2>/dev/null &
pids=($!)
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -f "$display_file"' EXIT
for _ in $(seq 1 100); do
  [ -s "$display_file" ] && break
  sleep 0.05
done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
  sleep 0.05
done
# openbox names itself before it has finished starting: a window mapped in that moment may
# wait long for its first exposure on a busy machine.
sleep 0.5
QT_QPA_PLATFORM=xcb "$program" "$@"
