#!/usr/bin/env bash
# Runs a command of the README inside a root of another Debian release, made with debootstrap:
#   scripts/test-debian.sh <release number> [command ...]
# The command is the test command (`bash scripts/test.sh`) unless one is given. The root is made
# once from the mirror that this machine's own apt sources name and kept in $GORBLE_DEBIAN_CACHE
# (/var/cache/gorble-debian unless set); the checkout's HEAD is cloned into it afresh each time.
# The packages are installed with the network; the command itself runs in a network namespace of
# its own, so its X server, window manager, session bus and sound server are its own and cannot
# meet this machine's (X's abstract sockets are per namespace). Needs root.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
release=${1:?usage: scripts/test-debian.sh <release number> [command ...]}
shift
[ $# -gt 0 ] || set -- bash scripts/test.sh

case $release in
  12) suite=bookworm ;;
  13) suite=trixie ;;
  *) echo "test-debian.sh: no suite known for Debian $release" >&2; exit 2 ;;
esac

# The first Debian archive named by the machine's apt sources (deb822 or one-line form).
mirror() {
  local uris
  uris=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '/^URIs:/ {print $2}' || true)
  uris+=$'\n'$(awk '$1 == "deb" {for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) {print $i; break}}' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true)
  grep -v -e security -e '^$' <<<"$uris" | head -n1
}

cache=${GORBLE_DEBIAN_CACHE:-/var/cache/gorble-debian}
root=$cache/$release
if [ ! -x "$root/bin/bash" ]; then
  command -v debootstrap >/dev/null || {
    export DEBIAN_FRONTEND=noninteractive
    apt-get update && apt-get install -y --no-install-recommends debootstrap
  }
  url=$(mirror)
  [ -n "$url" ] || { echo "test-debian.sh: no mirror in the apt sources" >&2; exit 1; }
  mkdir -p "$cache"
  rm -rf "$root.tmp"
  debootstrap --variant=minbase --include=git,ca-certificates,iproute2,sudo \
    "$suite" "$root.tmp" "$url"
  mv "$root.tmp" "$root"
fi

mounted=()
bind() { mount "$@"; mounted=("${@: -1}" "${mounted[@]}"); }
cleanup() { for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done; }
trap cleanup EXIT
bind -t proc proc "$root/proc"
bind -t sysfs sys "$root/sys"
bind --bind /dev "$root/dev"
bind -t devpts devpts "$root/dev/pts" -o newinstance,ptmxmode=0666
bind -t tmpfs tmpfs "$root/dev/shm"
bind -t tmpfs tmpfs "$root/tmp"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp /etc/apt/apt.conf.d/99* "$root/etc/apt/apt.conf.d/" 2>/dev/null || true

# A clone of what the checkout has committed, like CI's clone of main.
rm -rf "$root/root/gorble"
git clone --quiet --no-hardlinks "$here" "$root/root/gorble"

inside() {
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb CI="${CI:-}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    GORBLE_TEST_SANITIZER="${GORBLE_TEST_SANITIZER:-}" "$@"
}
inside bash -c 'cd /root/gorble && bash scripts/setup.sh run build test'
# The command in a network namespace with nothing but loopback.
unshare --net /bin/sh -c 'ip link set lo up 2>/dev/null || true; exec "$@"' sh \
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb CI="${CI:-}" \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  GORBLE_TEST_SANITIZER="${GORBLE_TEST_SANITIZER:-}" \
  bash -c 'cd /root/gorble && "$@"' sh "$@"
