#!/bin/sh
# The image view over 40 photos of 4000 x 3000, as a user meets it, measured through the
# browser's `shown` timing lines (position, prefetched, wait from the command or key to the paint):
#   1. Next (command 32777 sent through pixmere-link) every 250 ms from the first picture to the
#      last: how many of the 39 steps took the picture decoded ahead (at least 38) and the median
#      wait (at most 20 ms);
#   2. Page Down held for 3 seconds (xdotool; the X server repeats the key far faster than a photo
#      decodes): where the walk stopped against the picture shown when the key was released
#      (within one);
#   3. the peak memory of each of these runs (at most 4 pictures + 150 MB);
#   4. a slide show of 10 of the photos with "Frame Seconds" 1, full screen: the gaps between
#      pictures (each within 0.8 to 1.5 s) and its end by itself after the last one.
#   xvfb-run -a -s "-screen 0 1600x1000x24" bench/viewer.sh [BUILD_DIR]
# Needs an X display (the held key needs the X server's repeat), xdotool and python3; runs
# openbox as the window manager when it is there (full screen and focus). The photos are made
# once in $PIXMERE_BENCH_DATA/viewer (else $TMPDIR/pixmere-viewer-bench) and kept.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
for tool in xdotool python3; do
  command -v "$tool" >/dev/null || { echo "viewer.sh: $tool is missing" >&2; exit 2; }
done
for program in pixmere pixmere-link pixmere-reg thumbs_make_pictures; do
  [ -x "$build/$program" ] || { echo "viewer.sh: build the target $program first" >&2; exit 2; }
done
[ -n "${DISPLAY:-}" ] || { echo "viewer.sh: no X display; run it under xvfb-run -a" >&2; exit 2; }
export QT_QPA_PLATFORM=xcb

data=${PIXMERE_BENCH_DATA:+$PIXMERE_BENCH_DATA/viewer}
data=${data:-${TMPDIR:-/tmp}/pixmere-viewer-bench}
if [ "$(find "$data/downloads" -name 'photo-*.jpg' 2>/dev/null | wc -l)" -ne 40 ]; then
  rm -rf "$data/downloads" && mkdir -p "$data/downloads"
  echo "making 40 photos of 4000 x 3000 in $data/downloads"
  "$build/thumbs_make_pictures" "$data/downloads" 40 4000 3000
fi
# The show's directory: the first 10 photos, linked.
if [ ! -d "$data/show" ]; then
  mkdir -p "$data/show"
  for i in 000 001 002 003 004 005 006 007 008 009; do ln "$data/downloads/photo-$i.jpg" "$data/show/"; done
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/pixmere-viewer-run.XXXXXX")
pid=
wm=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$wm" ] && kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT INT TERM
[ -n "${PIXMERE_BENCH_KEEP:-}" ] && trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$wm" ] && kill "$wm" 2>/dev/null; echo "kept $work"' EXIT INT TERM
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm=$!
fi
key='Software\Zembrant\Image Pixmere\General'

# A private home with the settings of one run; the browser started in it with its timing lines.
start() {
  home="$work/$1"
  mkdir -p "$home/home" "$home/program" "$home/config" "$home/data" "$home/runtime"
  chmod 700 "$home/runtime"
  export HOME="$home/home" PIXMERE_HOME="$home/program/" XDG_CONFIG_HOME="$home/config" \
         XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime"
  "$build/pixmere-reg" set "$key" 'Last Directory' REG_SZ "$2"
  "$build/pixmere-reg" set "$key" DirMRU0 REG_SZ "$2"
  "$build/pixmere-reg" set "$key" 'Sort Column' REG_DWORD 0
  "$build/pixmere-reg" set "$key" 'Frame Seconds' REG_DWORD 1
  log="$home/log"
  QT_LOGGING_RULES="pixmere.timing.debug=true" "$build/pixmere" 2> "$log" &
  pid=$!
  wait_for "list-filled" 1
  window=$(xdotool search --sync --name '^Zembrant Image Pixmere$' | head -1)
  xdotool windowactivate --sync "$window" 2>/dev/null || true
}
stop() {
  sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" > "$home/peak"
  kill -TERM "$pid"
  wait "$pid" || true
  pid=
}
# Waits (at most a minute) until the log holds n lines of the event.
wait_for() {
  i=0
  while [ "$(grep -c "^pixmere.timing: $1 " "$log" || true)" -lt "$2" ]; do
    i=$((i + 1)); [ "$i" -lt 600 ] || { echo "viewer.sh: no $2 $1 lines" >&2; cat "$log" >&2; exit 1; }
    sleep 0.1
  done
}
# The first picture, as the user opens it: Home in the list, then Enter.
open_first() {
  xdotool key Home Return
  wait_for shown 1
}

echo "== 1. Next every 250 ms through 40 photos"
start steps "$data/downloads"
open_first
sleep 1  # the second photo decoded ahead, as after a look at the first
n=1
while [ "$n" -lt 40 ]; do
  "$build/pixmere-link" 32777
  sleep 0.25
  n=$((n + 1))
done
wait_for shown 40
stop
cp "$log" "$work/steps.log"
cp "$home/peak" "$work/steps.peak"

echo "== 2. Page Down held for 3 s"
start held "$data/downloads"
open_first
sleep 1
xdotool keydown Next
sleep 3
released=$(date +%s%3N)
xdotool keyup Next
sleep 3  # what was under way ends; nothing more may come
stop
cp "$log" "$work/held.log"
cp "$home/peak" "$work/held.peak"

echo "== 3. slide show of 10 photos, Frame Seconds 1, full screen"
start show "$data/show"
"$build/pixmere-link" 32784
wait_for shown 10
ended=
i=0
while [ "$i" -lt 50 ]; do
  if [ "$(xdotool getwindowname "$window")" = "Zembrant Image Pixmere" ]; then
    ended=$(date +%s%3N)
    break
  fi
  i=$((i + 1))
  sleep 0.1
done
stop
cp "$log" "$work/show.log"

echo "key released at $released"
python3 - "$work" "$released" "${ended:-0}" <<'PY'
import re, statistics, sys
work, released, ended = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def shown(name):
    rows = []
    for line in open(f"{work}/{name}"):
        m = re.match(r"pixmere.timing: shown at=(\d+) ms=\S+ position=(\d+) prefetched=(\d) wait=([\d.]+)", line)
        if m: rows.append((int(m[1]), int(m[2]), m[3] == "1", float(m[4])))
    return rows
ok = True
limit = 4 * 4000 * 3000 * 3 / 1024 + 150 * 1024

steps = shown("steps.log")[1:]
taken = sum(1 for r in steps if r[2])
median = statistics.median(r[3] for r in steps)
print(f"1. steps: {len(steps)}, decoded ahead {taken} (at least 38); wait median {median:.1f} ms "
      f"(at most 20), min {min(r[3] for r in steps):.1f}, max {max(r[3] for r in steps):.1f}")
ok = ok and len(steps) == 39 and taken >= 38 and median <= 20

held = shown("held.log")
at_release = [r[1] for r in held if r[0] <= released][-1]
last = held[-1][1]
print(f"2. held Page Down: {len(held) - 1} steps shown, at the release position {at_release}, "
      f"stopped at {last} (within one)")
ok = ok and last - at_release <= 1

for name in ("steps", "held"):
    peak = int(open(f"{work}/{name}.peak").read())
    print(f"3. peak memory ({name}): {peak / 1024:.0f} MB, limit {limit / 1024:.0f} MB (4 pictures + 150 MB)")
    ok = ok and peak <= limit

show = shown("show.log")
gaps = [(b[0] - a[0]) / 1000 for a, b in zip(show, show[1:])]
print(f"4. slide show: {len(show)} pictures, gaps {min(gaps):.2f} to {max(gaps):.2f} s "
      f"(median {statistics.median(gaps):.2f}; within 0.8 to 1.5)")
ok = ok and len(show) == 10 and all(0.8 <= g <= 1.5 for g in gaps)
if ended:
    print(f"   ended by itself {(ended - show[-1][0]) / 1000:.2f} s after the last picture")
else:
    print("   did not end by itself")
    ok = False
sys.exit(0 if ok else 1)
PY
