#!/usr/bin/env bash
# release_check.sh <source folder> <output folder>
# A packager's configuration: BUILD_TESTING=OFF configures with Qt Test out of reach and
# leaves the player and its installed files in, every test and benchmark out.
set -euo pipefail
src=$1
out=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$out"
cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON >"$out.log" 2>&1 \
  || { cat "$out.log"; fail "the release configuration needs what it should not"; }
targets=$(cd "$out" && ninja -t targets all)
grep -q "^gorble-player:" <<<"$targets" || fail "no gorble-player target"
! grep -Eq "^(tst_|Test|bench-)[^:/]*:" <<<"$targets" || fail "tests or benchmarks are configured"
[ "$(cd "$out" && ctest -N | tail -n 1)" = "Total Tests: 0" ] || fail "tests are registered"
echo "release configuration: player only"
