#!/usr/bin/env bash
# The longest stretch in which the main window leaves a ping unanswered while it opens each
# hostile file, measured from outside the process, on a virtual X server with a window
# manager:   bench/answer/measure-opens.sh [ROUNDS] [FILE...]
# Without files it makes the ones of the kind a damaged installation or a hostile sender
# gives (a graph file of 100,000 annotations, the largest graph file, 300 MB of text lines
# without values, 16 MiB of logger memory in 15 sets and in one) in a temporary folder.
# Needs a build of the targets korvane_open_target and korvane_answer_probe.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${KORVANE_BUILD:-$root/build}
rounds=${1:-3}
shift || true
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  "$build/bench/korvane_open_target" --make annotations "$work/annotations.ghf"
  "$build/bench/korvane_open_target" --make largest-graph "$work/largest.ghf"
  "$build/bench/korvane_open_target" --make empty-points "$work/empty-points.txt"
  "$build/bench/korvane_open_target" --make largest-collection "$work/largest.718"
  "$build/bench/korvane_open_target" --make largest-set "$work/largest-set.718"
  files=("$work/annotations.ghf" "$work/largest.ghf" "$work/empty-points.txt" "$work/largest.718" "$work/largest-set.718")
fi

cat >"$work/one.sh" <<'INNER'
#!/usr/bin/env bash
# One open: the window in the background, the probe on its process until it ends.
set -u
build=$1 file=$2 out=$3
QT_QPA_PLATFORM=xcb "$build/bench/korvane_open_target" "$file" "$out.socket" >"$out.marks" 2>"$out.err" &
target=$!
"$build/bench/korvane_answer_probe" "$out.socket" 5 >"$out.pings"
wait "$target"
INNER
chmod +x "$work/one.sh"

for file in "${files[@]}"; do
  printf '%-60s %10s' "$(basename "$file") ($(du -h "$file" | cut -f1))" ""
  for r in $(seq "$rounds"); do
    "$root/tests/layout/run-under-xvfb.sh" "$work/one.sh" "$build" "$file" "$work/run" >/dev/null 2>&1 || true
    # Pings sent between the start of the open and the end of the run: the longest wait.
    awk 'FNR==NR { if ($1=="BEGIN") b=$2; if ($1=="QUIT") q=$2; next }
         $1>=b && $1<q-100000000 { w = ($2>0 ? $2 : q) - $1; if (w>m) m=w; n++ }
         END { if (n==0) printf " %8s", "n/a"; else printf " %7.1fms", m/1e6 }' \
      "$work/run.marks" "$work/run.pings"
  done
  open_ms=$(awk '$1=="BEGIN"{b=$2} $1=="END"{e=$2} END{printf "%.0f", (e-b)/1e6}' "$work/run.marks")
  printf '   (open %s ms)\n' "$open_ms"
  grep '^MESSAGE' "$work/run.marks" | head -2 | sed 's/^/    /' || true
done
