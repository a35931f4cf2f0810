#!/usr/bin/env bash
# Configures and builds the project into build/ (Release with debug info).
#   scripts/build.sh             everything: the programs, the tests, the benchmarks
#   scripts/build.sh TARGET...   only these targets (./run builds MX718, Pelloran and mx718-sim)
set -euo pipefail
cd "$(dirname "$0")/.."
WERROR=OFF
[ "${CI:-}" = "true" ] && WERROR=ON
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_WERROR=$WERROR >/dev/null
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build build -j"$(nproc)" "${targets[@]}"
