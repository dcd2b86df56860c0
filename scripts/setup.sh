#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the player need.
# Idempotent and non-interactive: packages already present are left alone.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  # media at run time
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-x gstreamer1.0-pulseaudio
  gstreamer1.0-alsa gstreamer1.0-tools timgm6mb-soundfont
  # font stand-ins
  fontconfig fonts-dejavu-core fonts-comic-neue
  # tests: X server, window manager, sound server, screenshots, sound tools
  xvfb xdotool x11-utils openbox pulseaudio imagemagick sox ffmpeg
  # fuzzing: libFuzzer comes with clang
  clang-14 libfuzzer-14-dev
)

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
