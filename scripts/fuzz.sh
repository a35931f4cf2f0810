#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each briefly from its seed corpus.
#   FUZZ_SECONDS=N  seconds per target (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
WERROR=OFF
[ "${CI:-}" = "true" ] && WERROR=ON
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_FUZZ=ON \
  -DKORVANE_WERROR=$WERROR >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzzers
secs=${FUZZ_SECONDS:-5}
# The targets that drive windows run on the offscreen platform; leaks of system libraries
# are suppressed as in the sanitizer run of the tests.
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
shopt -s nullglob
for bin in build-fuzz/fuzz/fuzz_*; do
  [ -f "$bin" ] && [ -x "$bin" ] || continue
  name=$(basename "$bin")
  corpus=fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "== $name (${secs}s)"
  # Crash files land in the work folder, not in the source tree.
  if ! "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       -artifact_prefix="$work/" "$work" >"$work.log" 2>&1; then
    tail -40 "$work.log"
    mkdir -p build-fuzz/findings
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* build-fuzz/findings/ 2>/dev/null || true
    echo "(the failing input is kept in build-fuzz/findings/)"
    rm -rf "$work" "$work.log"
    exit 1
  fi
  tail -1 "$work.log"
  rm -rf "$work" "$work.log"
done
