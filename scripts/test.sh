#!/usr/bin/env bash
# Installs what is missing, builds the player twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds; the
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
  # Qt's and GStreamer's own allocations that live until exit are not ours to report.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd build-asan && ctest --output-on-failure --timeout 900 -LE 'e2e|install')
fi

# The readers of file bytes under libFuzzer (clang, ASan, UBSan), from the media made above.
bash fuzz/run.sh runs 20000
