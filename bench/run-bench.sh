#!/usr/bin/env bash
# Builds and runs the benchmarks:   bench/run-bench.sh [BENCHMARK OPTIONS...]
# e.g. --benchmark_filter=BM_Answer for the longest time the windows go without answering
# during each wait on the logger, against the 0.5 s goal (bench/answer/measure-opens.sh
# measures the opening of files from outside the process).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVANE_BUILD:-$root/build}
cmake --build "$build" --target korvane_bench
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
exec "$build/bench/korvane_bench" "$@"
