#!/usr/bin/env bash
# Opens that run long after their reading, against the goal that the windows answer within
# 500 ms throughout: the longest stretch without an answer in each round (measured as
# measure-opens.sh measures it) for a text file of 10,000,000 data lines and for the largest
# graph file a chart takes, and the most memory the program takes to refuse 300 MB of text
# lines that hold nothing but separators:
#   bench/answer/measure-long-opens.sh [ROUNDS]
# Needs a build of the targets korvane_open_target and korvane_answer_probe.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${KORVANE_BUILD:-$root/build}
rounds=${1:-3}
goal_ms=500
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LANG=C.UTF-8 LC_ALL=C.UTF-8   # the recording's dates and numbers are written for it

"$build/bench/korvane_open_target" --make long-recording "$work/long-recording.txt"
"$build/bench/korvane_open_target" --make largest-graph "$work/largest.ghf"
"$build/bench/korvane_open_target" --make empty-points "$work/empty-points.txt"

echo "Longest stretch without an answer, each round:"
"$here/measure-opens.sh" "$rounds" "$work/long-recording.txt" "$work/largest.ghf" "$work/empty-points.txt" |
  tee "$work/waits"
echo
awk -v goal="$goal_ms" '
  /^    / { next }
  { m = -1
    for (i = 2; i <= NF; i++) if ($i ~ /^[0-9.]+ms$/) { v = $i; sub(/ms$/, "", v); if (v + 0 > m) m = v + 0 }
    if (m < 0) next
    printf "%-28s longest %7.1f ms   %s the goal of %d ms\n", $1, m, (m <= goal ? "within" : "OVER"), goal }' "$work/waits"

# The most memory the program held while it refused the file without data.
cat >"$work/memory.sh" <<'INNER'
#!/usr/bin/env bash
set -u
build=$1 file=$2 out=$3
QT_QPA_PLATFORM=xcb /usr/bin/time -f "%M" -o "$out.rss" "$build/bench/korvane_open_target" "$file" "$out.socket" \
  >"$out.marks" 2>/dev/null
INNER
chmod +x "$work/memory.sh"
if [ -x /usr/bin/time ]; then
  "$root/tests/layout/run-under-xvfb.sh" "$work/memory.sh" "$build" "$work/empty-points.txt" "$work/mem" >/dev/null 2>&1 || true
  if [ -s "$work/mem.rss" ]; then
    printf '%-28s most memory %7.1f MB while it was refused\n' "empty-points.txt" "$(awk '{print $1/1024}' "$work/mem.rss")"
    grep '^MESSAGE' "$work/mem.marks" | head -1 | sed 's/^/    /' || true
  fi
fi
