#!/usr/bin/env bash
# The Debian package as a user of a release gets it:
#   scripts/install-debian.sh <release number> [a package built before]
# Builds the package with CPack in the release's test root (scripts/test-debian.sh) and checks it
# with lintian; installs it with apt into a clean root of the same release, where apt must bring
# everything it depends on; then starts the installed player there, on an X server with a window
# manager and a sound server, with a file to play, and checks that its window shows the file and
# that its sound reaches the sound server. The package and the logs land in build/debian-<release>.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/debian-root.sh"
release=${1:?usage: scripts/install-debian.sh <release number>}
out=$here/build/debian-$release
mkdir -p "$out"

if [ -n "${2:-}" ]; then
  cp "$2" "$out/" 2>/dev/null || true
  deb=$(basename "$2")
else
  echo "== the package, built in the Debian $release root"
  bash "$here/scripts/test-debian.sh" "$release" bash -c '
    set -e
    rm -rf build-release
    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build build-release >/dev/null
    cd build-release && cpack -G DEB >/dev/null
    echo "Depends: $(dpkg-deb -f gorble-player_*.deb Depends)"
    lintian --fail-on error gorble-player_*.deb'
  built=$debian_cache/$release/root/$(basename "$here")/build-release
  deb=$(basename "$(ls "$built"/gorble-player_*.deb)")
  cp "$built/$deb" "$out/"
fi

echo "== installed with apt into a clean Debian $release root"
pristine=$debian_cache/$release-pristine
clean=$debian_cache/$release-clean
debian_make_root "$release" "$pristine" # never changed once made
rm -rf "$clean"
cp -a "$pristine" "$clean"
cp "$out/$deb" "$clean/root/"
# The archives the test root downloaded already, so that apt need not fetch them again.
cp -n "$debian_cache/$release"/var/cache/apt/archives/*.deb "$clean/var/cache/apt/archives/" \
  2>/dev/null || true
net=1 debian_in_root "$clean" bash -c "
  set -e
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -q ./root/$deb
  # Only now what the check itself needs.
  apt-get install -y -q --no-install-recommends xvfb openbox pulseaudio pulseaudio-utils \
    x11-utils xdotool sox" >"$out/apt.log" 2>&1 || { tail -n 30 "$out/apt.log"; exit 1; }
grep -E '^(Setting up gorble-player|[0-9]+ upgraded)' "$out/apt.log" || true

echo "== the installed player starts and plays"
# The check runs from a file in the root: debian_in_root's own shell reads its standard input.
cat >"$clean/root/check.sh" <<'CHECK'
set -euo pipefail
fail() { echo "FAIL: $*" >&2; cat /tmp/player.log >&2 || true; exit 1; }
cd /tmp
Xvfb :5 -screen 0 1024x768x24 -noreset -nolisten tcp >/tmp/xvfb.log 2>&1 &
export DISPLAY=:5
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/tmp/openbox.log 2>&1 &
export XDG_RUNTIME_DIR=/tmp/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=silent" --load=module-always-sink >/tmp/pulse.log 2>&1
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
sox -n -r 44100 -c 2 -b 16 /tmp/tone.wav synth 30 sine 440 vol 0.3
command -v gorble-player | grep -qx /usr/bin/gorble-player || fail "no /usr/bin/gorble-player"
gorble-player /tmp/tone.wav >/tmp/player.log 2>&1 &
for _ in $(seq 150); do
  xdotool search --onlyvisible --name "^Bazzo Gorble's - tone.wav\$" >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool search --onlyvisible --name "^Bazzo Gorble's - tone.wav\$" >/dev/null || fail "no window for the file"
for _ in $(seq 100); do
  pactl list sink-inputs 2>/dev/null | grep -q 'Corked: no' && break
  sleep 0.1
done
pactl list sink-inputs | grep -q 'Corked: no' || fail "no sound reaches the sound server"
echo "the installed player shows the file and its sound plays"
CHECK
debian_in_root "$clean" bash /root/check.sh
