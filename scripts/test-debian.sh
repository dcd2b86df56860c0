#!/usr/bin/env bash
# Runs a command of the README inside a root of another Debian release, made with debootstrap:
#   scripts/test-debian.sh <release number> [command ...]
# The command is the test command (`bash scripts/test.sh`) unless one is given. The checkout's
# HEAD is cloned afresh into the root's /root/<the checkout's folder name>, like CI's clone of
# main. The packages of setup.sh's groups ($GORBLE_SETUP_GROUPS, "run build test" unless set) are
# installed with the network; the command runs with nothing
# but loopback, with an X server, window manager, session bus and sound server of its own.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/debian-root.sh"
release=${1:?usage: scripts/test-debian.sh <release number> [command ...]}
shift
[ $# -gt 0 ] || set -- bash scripts/test.sh

root=$debian_cache/$release
debian_make_root "$release" "$root"
work=/root/$(basename "$here")
rm -rf "${root:?}$work"
git clone --quiet --no-hardlinks "$here" "$root$work"

net=1 debian_in_root "$root" bash -c "cd $work && bash scripts/setup.sh ${GORBLE_SETUP_GROUPS:-run build test}"
debian_in_root "$root" bash -c 'cd "$0" && exec "$@"' "$work" "$@"
