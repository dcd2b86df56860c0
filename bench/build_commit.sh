#!/usr/bin/env bash
# build_commit.sh [commit]
# Builds the player of another commit (badaa8a unless told: the last build whose device decoded
# in the player's own process) to hold against this one, and prints the path of its
# gorble-player, so that a comparison reads
#   bash bench/desktop/builds.sh $(bash bench/build_commit.sh badaa8a) build/gorble-player
# The commit is cloned from this checkout's repository into $GORBLE_BUILDS/<hash>
# (/tmp/gorble-builds unless told) and built there with scripts/build.sh, which the compiler
# cache makes quick; the clone is kept for the benchmark to run, and a commit built before is
# not built again. Everything but the path goes to standard error.
set -euo pipefail
commit=${1:-badaa8a}
repo=$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --show-toplevel)
hash=$(git -C "$repo" rev-parse --verify "$commit^{commit}")
root=${GORBLE_BUILDS:-/tmp/gorble-builds}/$hash
player=$root/build/gorble-player
if [ ! -x "$player" ]; then
  mkdir -p "$(dirname "$root")"
  rm -rf "$root"
  objects=$(cd "$repo" && realpath "$(git rev-parse --git-common-dir)")
  git clone --quiet --no-checkout --shared "$objects" "$root" >&2
  git -C "$root" checkout --quiet --detach "$hash" >&2
  echo "building $commit ($hash) in $root..." >&2
  bash "$root/scripts/build.sh" "$root/build" >"$root/build.log" 2>&1 ||
    { tail -n 30 "$root/build.log" >&2; exit 1; }
fi
echo "$player"
