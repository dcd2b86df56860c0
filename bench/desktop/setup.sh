#!/usr/bin/env bash
# Installs what the desktop benchmarks need beyond the project's own setup: the peers they hold
# the player against (gst-launch-1.0, ffplay, mpv; for peers.sh the desktop players Audacious,
# qmmp and Celluloid) and the tools that drive and time it.
set -euo pipefail
exec bash "$(dirname "$0")/../../scripts/setup.sh" bench
