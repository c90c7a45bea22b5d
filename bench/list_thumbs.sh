#!/bin/sh
# The thumbnail grid of the picture list as a user meets it: a 1200 x 900 window on a
# 1920 x 1080 screen (Xvfb), thumbnails on, a directory of 200 photo-like 1920 x 1080 JPEGs with
# no thumbnail files yet. Times the browser from its list-filled timing line to thumbs-done
# (every item that can be visible has its thumbnail), and pixmere-thumbs making the thumbnails of
# as many of the same pictures, run after run. Passes when the browser's median is within 1.2
# times pixmere-thumbs' median.
#   bench/list_thumbs.sh [BUILD_DIR] [RUNS]   (default build, 7 runs; needs xvfb-run, python3)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
runs=${2:-7}
for tool in xvfb-run python3; do
  command -v "$tool" >/dev/null || { echo "list_thumbs.sh: $tool is missing" >&2; exit 2; }
done
for program in pixmere pixmere-reg pixmere-thumbs thumbs_make_pictures; do
  [ -x "$build/$program" ] || { echo "list_thumbs.sh: build the target $program first" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pixmere-list-thumbs.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/pics" "$work/home" "$work/program" "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" PIXMERE_HOME="$work/program/" XDG_CONFIG_HOME="$work/config" \
       XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
"$build/thumbs_make_pictures" "$work/pics" 200 1920 1080
general='Software\Zembrant\Image Pixmere\General'
window='Software\Zembrant\Image Pixmere\Main Window'
"$build/pixmere-reg" set "$general" 'Last Directory' REG_SZ "$work/pics"
"$build/pixmere-reg" set "$general" DirMRU0 REG_SZ "$work/pics"
"$build/pixmere-reg" set "$general" 'Show Thumbnails' REG_DWORD 1
"$build/pixmere-reg" set "$window" Width REG_DWORD 1200
"$build/pixmere-reg" set "$window" Height REG_DWORD 900

# One run of the browser: its log of timing lines once thumbs-done came after the full list.
cat > "$work/run.sh" <<RUN
#!/bin/sh
rm -f "$work/pics/"*.thu
QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="pixmere.timing.debug=true" "$build/pixmere" 2> "\$1" &
pid=\$!
i=0
until grep -q "list-filled .* files=200\$" "\$1" && sed -n '/files=200\$/,\$p' "\$1" | grep -q thumbs-done; do
  i=\$((i + 1)); [ "\$i" -lt 1200 ] || { kill \$pid; exit 1; }
  sleep 0.05
done
kill -TERM \$pid
wait \$pid
RUN
chmod +x "$work/run.sh"
# The browser's runs and pixmere-thumbs' runs alternate, so that both meet the same load on a
# shared machine. pixmere-thumbs makes as many thumbnails as the browser's window shows, of the
# same pictures.
mkdir -p "$work/same"
: > "$work/browser.txt"
: > "$work/tool.txt"
i=0
while [ "$i" -lt "$runs" ]; do
  xvfb-run -a -s "-screen 0 1920x1080x24" "$work/run.sh" "$work/run$i.log"
  sed -n '/list-filled .* files=200$/,$p' "$work/run$i.log" | python3 -c "
import re, sys
lines = sys.stdin.read().splitlines()
filled = float(re.search(r' ms=([0-9.]+)', lines[0]).group(1))
done = next(l for l in lines if l.startswith('pixmere.timing: thumbs-done'))
print(float(re.search(r' ms=([0-9.]+)', done).group(1)) - filled, re.search(r'built=(\d+)', done).group(1))
" >> "$work/browser.txt"
  built=$(tail -1 "$work/browser.txt" | cut -d' ' -f2)
  if [ "$(ls "$work/same" | wc -l)" -ne "$built" ]; then
    rm -f "$work/same/"*
    ls "$work/pics/"*.jpg | head -n "$built" | while read -r f; do ln "$f" "$work/same/"; done
  fi
  rm -f "$work/same/"*.thu
  start=$(date +%s%N)
  "$build/pixmere-thumbs" "$work/same" > /dev/null
  echo "$(( ($(date +%s%N) - start) / 1000 ))" >> "$work/tool.txt"
  i=$((i + 1))
done

python3 - "$work" <<'PY'
import statistics, sys
work = sys.argv[1]
runs = [line.split() for line in open(f"{work}/browser.txt")]
browser = statistics.median(float(ms) for ms, _ in runs)
tool = statistics.median(float(us) / 1000 for us in open(f"{work}/tool.txt").read().split())
print("browser runs (ms):", " ".join(f"{float(ms):.0f}" for ms, _ in runs))
print("pixmere-thumbs runs (ms):", " ".join(f"{float(us) / 1000:.0f}" for us in open(f"{work}/tool.txt").read().split()))
print(f"browser, list-filled to thumbs-done: median {browser:.0f} ms for {runs[-1][1]} thumbnails")
print(f"pixmere-thumbs, as many pictures: median {tool:.0f} ms; ratio {browser / tool:.2f} (at most 1.2)")
sys.exit(0 if browser <= 1.2 * tool else 1)
PY
