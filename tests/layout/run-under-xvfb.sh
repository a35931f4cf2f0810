#!/usr/bin/env bash
# Runs a command on a virtual X server of its own with a small window manager, so that windows
# are placed, framed and maximised as on a desktop:  run-under-xvfb.sh [--no-wm] command args...
# The screen is 1280 x 1024 unless KORVANE_XVFB_SCREEN says otherwise (e.g. 1024x768x24).
set -uo pipefail
wm=1
if [ "${1:-}" = "--no-wm" ]; then
  wm=0
  shift
fi
for tool in Xvfb openbox; do
  if [ "$tool" = openbox ] && [ $wm = 0 ]; then continue; fi
  if ! command -v "$tool" >/dev/null; then
    echo "run-under-xvfb.sh: $tool is not installed (packages: xvfb xauth openbox)" >&2
    # Outside CI a machine without them skips the layout checks; CI must run them.
    [ "${CI:-}" = "true" ] && exit 1
    exit 77
  fi
done

dir=$(mktemp -d)
xvfb_pid=
wm_pid=
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The server picks a free display number itself and writes it to the descriptor.
mkfifo "$dir/displayfd"
Xvfb -displayfd 3 -screen 0 "${KORVANE_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
  3>"$dir/displayfd" >"$dir/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
read -r -t 20 display <"$dir/displayfd" || true
if [ -z "$display" ]; then
  echo "run-under-xvfb.sh: Xvfb did not start" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

if [ $wm = 1 ]; then
  openbox --sm-disable >"$dir/wm.log" 2>&1 &
  wm_pid=$!
  # The window manager is ready once it has claimed the screen's manager selection.
  for _ in $(seq 100); do
    if command -v xprop >/dev/null; then
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    else
      sleep 0.5
      break
    fi
    sleep 0.05
  done
fi

"$@"
