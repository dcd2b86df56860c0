# Functions for the scripts that work in a Debian root of another release (sourced, not run).
# A root is made once with debootstrap from the mirror that this machine's own apt sources name
# and kept under $GORBLE_DEBIAN_CACHE (/var/cache/gorble-debian unless set). Needs root.

debian_cache=${GORBLE_DEBIAN_CACHE:-/var/cache/gorble-debian}

debian_suite() { # release number (or "testing") -> suite name
  case $1 in
    12) echo bookworm ;;
    13) echo trixie ;;
    testing) echo testing ;;
    *) echo "no Debian suite known for release $1 (12, 13 or testing)" >&2; return 2 ;;
  esac
}

# The debootstrap script of a suite: its own where this host's debootstrap knows it, else sid's,
# which is what testing is made with (an older host does not know the newest code names).
debian_script() {
  local dir=/usr/share/debootstrap/scripts
  if [ -e "$dir/$1" ]; then echo "$dir/$1"; else echo "$dir/sid"; fi
}

# The first Debian archive that the machine's apt sources name (deb822 or one-line form).
debian_mirror() {
  local uris
  # Either file may be missing: under pipefail that must not end the caller.
  uris=$({
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '/^URIs:/ {print $2}' || true
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      awk '$1 == "deb" {for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) {print $i; break}}' || true
  })
  grep -v security <<<"$uris" | head -n1 || true
}

# debian_make_root <release> <folder>: a minimal root of that release in the folder, unless one
# is there already.
debian_make_root() {
  local release=$1 root=$2 url suite
  [ -x "$root/bin/bash" ] && return 0
  command -v debootstrap >/dev/null || {
    DEBIAN_FRONTEND=noninteractive apt-get update &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap
  }
  suite=$(debian_suite "$release")
  url=$(debian_mirror)
  [ -n "$url" ] || { echo "no Debian mirror in the apt sources" >&2; return 1; }
  mkdir -p "$(dirname "$root")"
  rm -rf "$root.tmp"
  debootstrap --variant=minbase --include=git,ca-certificates,iproute2 "$suite" "$root.tmp" "$url" \
    "$(debian_script "$suite")"
  if [ "$release" = testing ]; then
    # The mirror may serve testing as a snapshot whose Release file is past its Valid-Until.
    # Accepted for testing alone: a stale stable release would be a fault of the mirror.
    echo 'Acquire::Check-Valid-Until "false";' >"$root.tmp/etc/apt/apt.conf.d/99gorble-testing-snapshot"
  fi
  mv "$root.tmp" "$root"
}

# debian_in_root <folder> <command...>: runs the command in the root, in a mount namespace of its
# own, and in a network namespace with nothing but loopback unless $net is set. The namespaces
# keep its X server, session bus and sound server apart from this machine's (X's abstract
# sockets belong to the network namespace), and its mounts vanish with it.
debian_in_root() {
  local root=$1 flags=(--mount --propagation private)
  shift
  [ -n "${net:-}" ] || flags+=(--net)
  cp /etc/resolv.conf "$root/etc/resolv.conf"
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
  GORBLE_TEST_SANITIZER="${GORBLE_TEST_SANITIZER:-}" GORBLE_TEST_CLANG="${GORBLE_TEST_CLANG:-}" \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
INNER
}
