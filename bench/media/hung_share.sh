#!/usr/bin/env bash
# hung_share.sh <output folder> <player executable> [<another player>...]
# The built player on a share that stops answering or fails, measured as the user and the
# window manager see it: the run of tests/e2e/e2e_hungshare.sh (the tests' FUSE file system,
# Xvfb, openbox, a silent PulseAudio) for each player given, in turns, HUNG_SHARE_RUNS times
# (1 unless told), so that builds compare within one run. Prints every figure of every run:
# the time to the error window of an open whose reads hang, the window's answers to the
# window manager's ping (gorble-wm-ping: GORBLE_WM_PING, else the one beside the first
# player), Stop and close times, where playback stops at a failed read, the exit status.
# Figures, never pass or fail. Needs /dev/fuse and the build's gorble-hangfs beside the first
# player.
set -euo pipefail
out=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
ping=${GORBLE_WM_PING:-$(dirname "$1")/gorble-wm-ping}
runs=${HUNG_SHARE_RUNS:-1}
[ -x "$ping" ] || { echo "no gorble-wm-ping at $ping (set GORBLE_WM_PING)" >&2; exit 1; }

# The run's lines as figures: a measured check without its bound, any other check as yes or
# no, no list of every ping's round trip.
figures() {
  sed -E -e '/^checks that failed/,$d' -e '/^(e2e hung share:|  round trips)/d' \
    -e 's/^(ok|FAILED): (.*) \(bound [^)]*\)$/\2/' -e 's/^ok: (.*)$/\1: yes/' \
    -e 's/^FAILED: (.*)$/\1: no/'
}

mkdir -p "$out"
for run in $(seq "$runs"); do
  n=0
  for player in "$@"; do
    n=$((n + 1))
    echo "== run $run, player $n: $player"
    status=0
    bash "$here/../../tests/e2e/e2e_hungshare.sh" "$player" "$ping" "$out/run$run-player$n" \
      >"$out/run$run-player$n.log" 2>&1 || status=$?
    [ "$status" = 77 ] && { grep skipped "$out/run$run-player$n.log"; exit 77; }
    figures <"$out/run$run-player$n.log"
  done
done
