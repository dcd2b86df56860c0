#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh <dir> [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
# The compiler cache keys on paths relative to the checkout, so a fresh clone (CI's) finds the
# objects that an earlier one built.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
