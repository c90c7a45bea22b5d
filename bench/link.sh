#!/bin/sh
# The newsreader link as Tidewell meets it: from `pixmere-link 1001`, sent with one new line in
# add.txt, to the browser's `link-added` timing line for that picture (its at= field, the
# browser's wall clock, against the wall clock read just before pixmere-link starts), over a
# directory of PICTURES pictures already listed: a series with the list shown, then one with a
# picture shown in the image view. Each run in a fresh private home.
# Then, when built, link_flood: 500 connections held open and 100,000 commands in a burst.
# Usage: bench/link.sh [BUILD-DIR] [RUNS] [PICTURES]   (default build-test, 5 runs, 1000 pictures)
# Runs on the offscreen platform unless PIXMERE_BENCH_PLATFORM names another (e.g. xcb under xvfb-run).
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build-test}" && pwd)
runs=${2:-5}
pictures=${3:-1000}
for program in pixmere pixmere-link pixmere-newsfeed pixmere-reg; do
  [ -x "$build/$program" ] || { echo "no $build/$program: build it first" >&2; exit 1; }
done
export QT_QPA_PLATFORM="${PIXMERE_BENCH_PLATFORM:-offscreen}"

work=$(mktemp -d "${TMPDIR:-/tmp}/pixmere-bench.XXXXXX")
browser=
trap '[ -n "$browser" ] && kill "$browser" 2>/dev/null; rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/home" "$work/program" "$work/config" "$work/data" "$work/runtime" "$work/tmp" "$work/downloads"
chmod 700 "$work/runtime"
export HOME="$work/home" PIXMERE_HOME="$work/program/" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
       XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The directory's pictures, catalogued, and the directory the browser shows.
"$build/pixmere-newsfeed" --count "$pictures" --interval 0 --view-every 0 --seed 3 --download "$work/downloads" >/dev/null 2>&1
general='Software\Zembrant\Image Pixmere\General'
"$build/pixmere-reg" set "$general" "Last Directory" REG_SZ "$work/downloads"
"$build/pixmere-reg" set "$general" "DirMRU0" REG_SZ "$work/downloads"
cp "$(ls "$work/downloads"/*.jpg "$work/downloads"/*.JPG 2>/dev/null | head -1)" "$work/sample.jpg"

QT_LOGGING_RULES="pixmere.timing.debug=true" PIXMERE_REPORT_READY=1 "$build/pixmere" > "$work/out" 2> "$work/err" &
browser=$!
n=0
until grep -q '^ready' "$work/out" 2>/dev/null && "$build/pixmere-link" raise 2>/dev/null; do
  n=$((n + 1)); [ "$n" -lt 400 ] || { echo "the browser did not come up" >&2; exit 1; }
  sleep 0.05
done
# The first build of the list is over before the first run.
until grep -q 'list-filled' "$work/err"; do sleep 0.05; done

# One series of runs: a new picture in add.txt, pixmere-link 1001, the picture's link-added line.
series() {
echo "== pixmere-link 1001 to link-added, $runs runs over $pictures pictures, $1 ($QT_QPA_PLATFORM)"
: > "$work/added.txt"
i=0
while [ "$i" -lt "$runs" ]; do
  path="$work/downloads/new_$1_$i.jpg"
  cp "$work/sample.jpg" "$path"
  printf '%s,New picture %d,alt.binaries.pictures.test,%d,%d,0\r\n' "$path" "$i" "$(stat -c %s "$path")" "$(date +%s)" \
    >> "$work/program/add.txt"
  start=$(date +%s%3N)
  "$build/pixmere-link" 1001
  n=0
  until line=$(grep "link-added.*path=$path\$" "$work/err"); do
    n=$((n + 1)); [ "$n" -lt 400 ] || { echo "no link-added line for $path" >&2; exit 1; }
    sleep 0.01
  done
  at=$(echo "$line" | sed 's/.* at=\([0-9]*\).*/\1/')
  echo $((at - start)) >> "$work/added.txt"
  i=$((i + 1))
done
printf "median %s ms   (all: %s)\n" "$(median < "$work/added.txt")" "$(tr '\n' ' ' < "$work/added.txt")"
}
series list
# Again with a picture shown: the image view's status line is rewritten for each announcement.
"$build/pixmere-link" 32774
n=0
until grep -q 'shown .*path=' "$work/err"; do
  n=$((n + 1)); [ "$n" -lt 400 ] || { echo "image mode did not show a picture" >&2; exit 1; }
  sleep 0.01
done
series image-mode

kill "$browser" 2>/dev/null; wait "$browser" 2>/dev/null || true
browser=
if [ -x "$build/link_flood" ]; then
  echo "== a flood on the socket"
  rm -f "$work/runtime/ZembrantImagePixmere"
  "$build/link_flood" 2>/dev/null | sed 's/^/  /'
fi
