#!/usr/bin/env bash
# Runs one test program under an X server of its own, so that a movie's picture really reaches
# a window. Xvfb picks a free display itself (-displayfd); without Xvfb the program runs as it
# is and skips what needs X.
set -euo pipefail
program=$1
shift
if ! command -v Xvfb >/dev/null; then
  exec "$program" "$@"
fi
display_file=$(mktemp)
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 800x600x24 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$display_file"' EXIT
for _ in $(seq 1 100); do
  [ -s "$display_file" ] && break
  sleep 0.05
done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n1 "$display_file")" QT_QPA_PLATFORM=xcb "$program" "$@"
