#!/usr/bin/env bash
# Tries MX718 without hardware: starts the simulated logger with a few data sets in its memory,
# then MX718, which finds it in the virtual-port folder. The simulator ends with the program.
# Extra arguments go to mx718-sim (see: build/tools/logger-sim/mx718-sim --help).
set -euo pipefail
cd "$(dirname "$0")/.."
SIM=build/tools/logger-sim/mx718-sim
APP=build/logger/MX718
if [ ! -x "$SIM" ] || [ ! -x "$APP" ]; then
  scripts/build.sh MX718 mx718-sim
fi

out=$(mktemp)
"$SIM" --sets 3 --points 240,96,48 --intervals 60,300,3600 --units c,c,f --patterns wave,wave,ramp \
  --start "$(date -d '-2 days' '+%Y-%m-%d %H:%M:%S')" "$@" >"$out" &
sim_pid=$!
stop_sim() {
  kill -TERM "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  rm -f "$out"
}
trap stop_sim EXIT

for _ in $(seq 50); do
  grep -q '^link: ' "$out" && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "mx718-sim did not start" >&2
    exit 1
  fi
  sleep 0.1
done
cat "$out"
"$APP"
