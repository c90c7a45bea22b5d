#!/bin/sh
# A 1920 x 1080 GIF of 300 frames playing in the browser's image view, as the newsreader opens it
# (view.txt and command 1002), on Qt's offscreen platform: the browser's resident memory before
# the picture is shown, and its peak after the animation has played through once and more. The
# target is 3 canvases (of 4 bytes a pixel) + 50 MB above what the browser held before.
#   bench/animation_view.sh [BUILD_DIR]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
for program in pixmere pixmere-link pixmere-reg animation_memory; do
  [ -x "$build/$program" ] || { echo "animation_view.sh: build the target $program first" >&2; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/pixmere-animation-bench.XXXXXX")
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/news" "$work/home" "$work/program" "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
(cd "$work/news" && "$build/animation_memory" anim.gif >/dev/null)
export HOME="$work/home" PIXMERE_HOME="$work/program/" XDG_CONFIG_HOME="$work/config" \
       XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
key='Software\Zembrant\Image Pixmere\General'
"$build/pixmere-reg" set "$key" 'Last Directory' REG_SZ "$work/news"
"$build/pixmere-reg" set "$key" DirMRU0 REG_SZ "$work/news"
log="$work/log"
QT_LOGGING_RULES="pixmere.timing.debug=true" "$build/pixmere" 2> "$log" &
pid=$!
wait_for() {
  i=0
  while ! grep -q "^pixmere.timing: $1 " "$log"; do
    i=$((i + 1)); [ "$i" -lt 600 ] || { echo "animation_view.sh: no $1 line" >&2; cat "$log" >&2; exit 1; }
    sleep 0.1
  done
}
field() { sed -n "s/^$1:[[:space:]]*\([0-9]*\) kB/\1/p" "/proc/$pid/status"; }
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
wait_for list-filled
sleep 1
before=$(field VmRSS)
cpu_before=$(cpu)
printf '%s\r\n' "$work/news/anim.gif" > "$work/program/view.txt"
"$build/pixmere-link" 1002
wait_for shown
# 300 frames of 40 ms: 12 s a play; a little over one and a half plays.
sleep 20
peak=$(field VmHWM)
now=$(field VmRSS)
cpu_after=$(cpu)
kill -TERM "$pid"; wait "$pid" || true; pid=
python3 - "$before" "$peak" "$now" "$cpu_before" "$cpu_after" "$(getconf CLK_TCK)" <<'PY'
import sys
before, peak, now, c0, c1, tck = map(int, sys.argv[1:])
canvas = 1920 * 1080 * 4 / 2**20
limit = 3 * canvas + 50
grown = (peak - before) / 1024
print(f"resident before showing {before / 1024:.1f} MB; peak while playing {peak / 1024:.1f} MB "
      f"(+{grown:.1f} MB); at the end {now / 1024:.1f} MB")
print(f"target: 3 canvases ({canvas:.1f} MB each) + 50 MB = {limit:.1f} MB above the start")
print(f"processor time while playing 20 s: {(c1 - c0) / tck:.1f} s")
sys.exit(0 if grown <= limit else 1)
PY
