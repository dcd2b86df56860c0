#!/usr/bin/env bash
# Runs a command of the README inside a root of another Debian release, made with debootstrap:
#   scripts/test-debian.sh <release number> [command ...]
# The command is the test command (`bash scripts/test.sh`) unless one is given. The root is made
# once from the mirror that this machine's own apt sources name and kept in $GORBLE_DEBIAN_CACHE
# (/var/cache/gorble-debian unless set); the checkout's HEAD is cloned into it afresh each time,
# into /root/<the checkout's folder name>. The packages of setup.sh are installed with the network;
# the command itself runs with nothing but loopback, in namespaces of its own, so its X server,
# window manager, session bus and sound server cannot meet this machine's (X's abstract sockets are
# per network namespace) and its mounts vanish with it. Needs root.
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

# The first Debian archive that the machine's apt sources name (deb822 or one-line form).
mirror() {
  {
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '/^URIs:/ {print $2}'
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      awk '$1 == "deb" {for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) {print $i; break}}'
  } | grep -v security | head -n1
}

make_root() {
  command -v debootstrap >/dev/null || {
    export DEBIAN_FRONTEND=noninteractive
    apt-get update && apt-get install -y --no-install-recommends debootstrap
  }
  local url
  url=$(mirror)
  [ -n "$url" ] || { echo "test-debian.sh: no mirror in the apt sources" >&2; exit 1; }
  mkdir -p "$cache"
  rm -rf "$root.tmp"
  debootstrap --variant=minbase --include=git,ca-certificates,iproute2 "$suite" "$root.tmp" "$url"
  mv "$root.tmp" "$root"
}

# Runs "$@" in the root, in a mount namespace of its own (and a network one unless $net is set).
in_root() {
  local flags=(--mount --propagation private)
  [ -n "${net:-}" ] || flags+=(--net)
  unshare "${flags[@]}" /bin/bash -s -- "$root" "$@" <<'INNER'
set -e
root=$1; shift
ip link set lo up 2>/dev/null || true
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs tmpfs "$root/dev/shm"
mount -t tmpfs tmpfs "$root/tmp"
exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb CI="${CI:-}" \
  GORBLE_TEST_SANITIZER="${GORBLE_TEST_SANITIZER:-}" \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
INNER
}

cache=${GORBLE_DEBIAN_CACHE:-/var/cache/gorble-debian}
root=$cache/$release
[ -x "$root/bin/bash" ] || make_root
cp /etc/resolv.conf "$root/etc/resolv.conf"

# A clone of what the checkout has committed, like CI's clone of main.
work=/root/$(basename "$here")
rm -rf "${root:?}$work"
git clone --quiet --no-hardlinks "$here" "$root$work"

net=1 in_root bash -c "cd $work && bash scripts/setup.sh run build test"
in_root bash -c 'cd "$0" && exec "$@"' "$work" "$@"
