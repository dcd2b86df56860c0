#!/usr/bin/env bash
# Installs what the desktop benchmark needs beyond the project's own setup: the peers it holds
# the player against (gst-launch-1.0, ffplay, mpv) and the tools that drive and time it.
set -euo pipefail
exec bash "$(dirname "$0")/../../scripts/setup.sh" bench
