#!/bin/sh
# Start-up figures of the browser, as a user sees them, each run in a fresh private home:
#  1. process start to the main window shown and idle, with an empty settings hive (the program
#     prints "ready <ms>" at the first pass of its event loop after showing the window; the clock
#     starts in this script just before the program is started);
#  2. a second start that finds the running copy, asks it to come forward and ends, timed with
#     hyperfine beside pixmere-link sending the same request.
# Usage: bench/startup.sh [BUILD-DIR] [RUNS]   (default build-window, 25 runs)
# Runs on the offscreen platform unless PIXMERE_BENCH_PLATFORM names another (e.g. xcb under xvfb-run).
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build-window}" && pwd)
runs=${2:-25}
program="$build/pixmere"
[ -x "$program" ] || { echo "no $program: build the pixmere target first" >&2; exit 1; }
export QT_QPA_PLATFORM="${PIXMERE_BENCH_PLATFORM:-offscreen}"

work=$(mktemp -d "${TMPDIR:-/tmp}/pixmere-bench.XXXXXX")
trap 'kill $first 2>/dev/null; rm -rf "$work"' EXIT INT TERM

# A private home under $1: the program, its settings and its socket never touch the user's.
use_home() {
  mkdir -p "$1/home" "$1/program" "$1/config" "$1/data" "$1/runtime" "$1/tmp"
  chmod 700 "$1/runtime"
  export HOME="$1/home" PIXMERE_HOME="$1/program/" XDG_CONFIG_HOME="$1/config" XDG_DATA_HOME="$1/data" \
         XDG_RUNTIME_DIR="$1/runtime" TMPDIR="$1/tmp"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "== start to window shown and idle, empty hive ($runs runs, $QT_QPA_PLATFORM)"
i=0
: > "$work/ready.txt"
while [ "$i" -lt "$runs" ]; do
  use_home "$work/cold$i"
  PIXMERE_LAUNCH_NS=$(date +%s%N) PIXMERE_REPORT_READY=quit "$program" 2>/dev/null | awk '/^ready/ { print $2 }' >> "$work/ready.txt"
  rm -rf "$work/cold$i"
  i=$((i + 1))
done
printf "median %s ms   (min %s, max %s)\n" "$(median < "$work/ready.txt")" "$(sort -n "$work/ready.txt" | head -1)" \
  "$(sort -n "$work/ready.txt" | tail -1)"

echo "== start to window shown and idle, second run with saved settings"
use_home "$work/warm"
PIXMERE_REPORT_READY=quit "$program" > /dev/null 2>&1
: > "$work/warm.txt"
i=0
while [ "$i" -lt "$runs" ]; do
  PIXMERE_LAUNCH_NS=$(date +%s%N) PIXMERE_REPORT_READY=quit "$program" 2>/dev/null | awk '/^ready/ { print $2 }' >> "$work/warm.txt"
  i=$((i + 1))
done
printf "median %s ms\n" "$(median < "$work/warm.txt")"

echo "== second start forwarding to the first and ending"
use_home "$work/second"
PIXMERE_REPORT_READY=1 "$program" > "$work/first.out" 2>/dev/null &
first=$!
n=0
until grep -q '^ready' "$work/first.out" 2>/dev/null; do
  n=$((n + 1)); [ "$n" -lt 200 ] || { echo "the first copy did not come up" >&2; exit 1; }
  sleep 0.05
done
if command -v hyperfine > /dev/null; then
  hyperfine -N --warmup 5 --runs "$((runs * 2))" --export-json "$work/second.json" \
    -n "pixmere (second start)" "$program" -n "pixmere-link raise" "$build/pixmere-link raise" | sed 's/^/  /'
  python3 - "$work/second.json" <<'PY' 2>/dev/null || true
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print("median %-24s %.1f ms" % (r["command"], r["median"] * 1000))
PY
else
  : > "$work/second.txt"
  i=0
  while [ "$i" -lt "$runs" ]; do
    t0=$(date +%s%N); "$program"; t1=$(date +%s%N)
    echo "$(( (t1 - t0) / 1000 ))" | awk '{ printf "%.1f\n", $1 / 1000 }' >> "$work/second.txt"
    i=$((i + 1))
  done
  printf "median %s ms\n" "$(median < "$work/second.txt")"
fi
kill -TERM "$first"
wait "$first" 2>/dev/null || true
first=
