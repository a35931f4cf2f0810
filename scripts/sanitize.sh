#!/usr/bin/env bash
# Builds the whole project (programs, simulator and every test) with AddressSanitizer and
# UBSan into build-asan/ and runs all tests there: unit, widget and end-to-end tests, the
# widgets on the offscreen platform. Any finding stops the test that made it, so it fails.
set -euo pipefail
cd "$(dirname "$0")/.."
WERROR=OFF
[ "${CI:-}" = "true" ] && WERROR=ON
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON \
  -DKORVANE_WERROR=$WERROR >/dev/null
cmake --build build-asan -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Allocations are unwound in full: system libraries built without frame pointers would
# otherwise leave a leak report without the library that the suppressions name.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0
echo "== all tests under ASan/UBSan"
ctest --test-dir build-asan --output-on-failure -j8 --timeout 300
