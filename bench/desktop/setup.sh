#!/usr/bin/env bash
# Installs what the desktop benchmark needs beyond the project's own setup: the peers it holds
# the player against (gst-launch-1.0, ffplay, mpv) and the tools that drive and time it.
set -euo pipefail
packages=(gstreamer1.0-tools ffmpeg mpv sox xvfb openbox pulseaudio xdotool x11-utils time)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
