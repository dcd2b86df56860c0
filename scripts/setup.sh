#!/usr/bin/env bash
# Installs the Debian packages of the named groups:
#   scripts/setup.sh [run] [build] [test] [root] [bench]
# (run, build and test when none is named). run: what the player needs at run time; build: what
# building it needs; test: what the tests need on top; root: what makes a root of another Debian
# release; bench: the desktop benchmark's peers.
# Idempotent and non-interactive: packages already present are left alone.
set -euo pipefail

run=(
  # Qt's platform plug-ins, Wayland's among them
  qt6-qpa-plugins qt6-wayland
  # media: a plug-in for every offered type, video on X, sound through PulseAudio
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-x gstreamer1.0-pulseaudio
  gstreamer1.0-alsa timgm6mb-soundfont
  # font stand-ins
  fontconfig fonts-dejavu-core fonts-comic-neue
  # the X server's screen saver, held off while a movie plays
  libxcb-screensaver0
)
build=(
  cmake ninja-build g++ pkg-config dpkg-dev libxcb1-dev libxcb-screensaver0-dev libwayland-dev
  # a compiler cache and a fast linker: rebuilds and links cost seconds
  ccache mold
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  # the movie benchmark's count of the pictures that reach the screen (X's DAMAGE)
  libxcb-damage0-dev
)
test=(
  # X server, window manager, sound server, screenshots, sound tools
  xvfb xdotool x11-utils openbox pulseaudio imagemagick sox gstreamer1.0-tools
  # the X server's screen saver set short (xset)
  x11-xserver-utils
  # a Wayland compositor without XWayland (weston's headless back-end), and the Wayland
  # sessions people run with their XWayland: GNOME's compositor and weston's
  weston mutter xwayland
  # the installed files, their validators and the Debian package
  desktop-file-utils appstream lintian fakeroot
  # the desktop's ways in: a private session bus, MPRIS2 clients, MP3 writing
  dbus dbus-daemon playerctl libglib2.0-bin pulseaudio-utils ffmpeg
  # fuzzing: libFuzzer comes with clang (the release's default clang and its runtime)
  clang libclang-rt-dev
  # the formatting check and the static analysis
  clang-format clang-tidy
  # a share that hangs or fails: a FUSE file system of the tests' own on libfuse 3, and
  # fusermount3 (needs /dev/fuse)
  libfuse3-dev fuse3
  # scripts of the end-to-end runs that write files byte by byte
  python3
)
root=(
  # a root of another Debian release for scripts/test-debian.sh and scripts/install-debian.sh
  debootstrap
)
bench=(
  # the desktop benchmark's peers (gst-launch-1.0, ffplay, mpv; the desktop players audacious,
  # qmmp and celluloid; the movie players totem and parole) and what drives and times it
  gstreamer1.0-tools ffmpeg mpv audacious qmmp celluloid totem parole sox xvfb openbox pulseaudio
  xdotool x11-utils time
  # the benchmark of builds side by side: their private session bus, its memory sampler and
  # the clone of the build before
  dbus-daemon python3 git
)

[ $# -gt 0 ] || set -- run build test
packages=()
for group in "$@"; do
  case $group in
    run) packages+=("${run[@]}") ;;
    build) packages+=("${build[@]}") ;;
    test) packages+=("${test[@]}") ;;
    root) packages+=("${root[@]}") ;;
    bench) packages+=("${bench[@]}") ;;
    *) echo "setup.sh: unknown group '$group' (run, build, test, root, bench)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=900 update
$SUDO apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
