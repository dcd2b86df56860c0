#!/usr/bin/env bash
# Installs what is missing, builds the player twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds; the end-to-end run under a
# real X server and sound server, the installed tree and the Debian package run in the plain
# build. It builds the player a third time with clang, for clang's warnings. Last, a short run
# of each fuzzer.
# GORBLE_TEST_SANITIZER=0 leaves the sanitizer build out, GORBLE_TEST_CLANG=0 the clang build
# (CI's runs of the other releases do, to fit the time that CI allows: the sanitizer build runs
# on CI's own release, the clang build on the newest release's clang).
set -euo pipefail
cd "$(dirname "$0")/.."
# Each phase says how long it took, for CI's log (docs/ci.md keeps the figures).
SECONDS=0
phase() { echo "--- $1: ${SECONDS} s"; SECONDS=0; }
bash scripts/setup.sh run build test
phase "setup check"

bash scripts/build.sh build
phase "plain build"
# Tests run side by side, one per core; the few that need the machine to themselves say so
# (RUN_SERIAL).
jobs=$(nproc)
(cd build && ctest --output-on-failure --timeout 600 -j"$jobs")
phase "plain build's tests"
# The formatting and clang-tidy's checks, from the plain build's compile commands.
bash scripts/lint.sh build
phase "formatting and clang-tidy"
# The whole program and its tests once more with the release's clang, whose warnings (failing
# the build, as GCC's do) are not all GCC's; built only, its tests are the plain build's.
if [ "${GORBLE_TEST_CLANG:-1}" != 0 ]; then
  bash scripts/build.sh build-clang -DCMAKE_CXX_COMPILER=clang++
  phase "clang build"
fi

if [ "${GORBLE_TEST_SANITIZER:-1}" != 0 ]; then
  bash scripts/build.sh build-asan -DGORBLE_SANITIZE=ON
  phase "sanitizer build"
  # Leaks fail the run. What GLib, libdbus and Qt keep until exit on purpose is named, function
  # by function, in tests/lsan.supp; those rules need whole stacks, which only the slow
  # unwinder gives through libraries built without frame pointers. GLib before 2.76 hands
  # GObjects out of its slab allocator, where a dropped one is never seen: plain malloc instead.
  # intercept_tls_get_addr=0: up to GCC 13 (Debian 12 has 12) and LLVM 16 the runtime takes a
  # thread-local block that malloc happened to place 16 bytes into a page for a glibc 2.19
  # header, reads a bogus range from it and the leak check dies ("Tracer caught signal 11").
  export ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:intercept_tls_get_addr=0:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
  export G_SLICE=always-malloc
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd build-asan && ctest --output-on-failure --timeout 900 -j"$jobs" -LE 'e2e|install')
  phase "sanitizer build's tests"
fi

# The readers of file bytes under libFuzzer (clang, ASan, UBSan), from the media made above.
bash fuzz/run.sh runs 20000
phase "fuzzers"
