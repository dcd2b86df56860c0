#!/usr/bin/env bash
# Installs what is missing, builds the player twice (plain, and with AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer) and runs every test in both builds; the
# end-to-end run under a real X server and sound server, the installed tree and the Debian
# package run in the plain build. Last, a short run of each fuzzer.
# GORBLE_TEST_SANITIZER=0 leaves the sanitizer build out (the second release's run does, to fit
# the time that CI allows).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run build test

bash scripts/build.sh build
(cd build && ctest --output-on-failure --timeout 600)

if [ "${GORBLE_TEST_SANITIZER:-1}" != 0 ]; then
  bash scripts/build.sh build-asan -DGORBLE_SANITIZE=ON
  # What Qt, GLib, fontconfig and GStreamer keep until the process ends is listed in the
  # suppressions; any other leak fails the test that made it.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd build-asan && ctest --output-on-failure --timeout 900 -LE 'e2e|install')
fi

# The readers of file bytes under libFuzzer (clang, ASan, UBSan), from the media made above.
bash fuzz/run.sh runs 20000
