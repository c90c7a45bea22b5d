#!/bin/sh
# The picture list over a download directory of 100,000 catalogued pictures inside a
# 1,000,000-line images.txt, as a user meets it, side by side with the plain tools doing the same
# work (mawk splitting every catalogue line, then find listing the directory's names, sizes and
# times, sorted ignoring case):
#   1. start of the browser to its list-filled timing line (the list after the first Refresh);
#   2. F5 (Refresh, sent as command 32772 through pixmere-link) to the next list-filled line;
#   3. the browser's peak memory once both have run.
# Passes when both medians are within 1.5 times the tools' median and the peak memory within
# 3 times images.txt + 150 MB.
#   bench/list.sh [BUILD_DIR] [RUNS]    (default build, 7 runs; needs hyperfine, mawk, python3)
# The data is made once in $PIXMERE_BENCH_DATA/list (else $TMPDIR/pixmere-list-bench) and kept.
# Runs on the offscreen platform unless PIXMERE_BENCH_PLATFORM names another.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
runs=${2:-7}
for tool in hyperfine mawk python3; do
  command -v "$tool" >/dev/null || { echo "list.sh: $tool is missing" >&2; exit 2; }
done
for program in pixmere pixmere-link pixmere-reg catalogue-gen; do
  [ -x "$build/$program" ] || { echo "list.sh: build the target $program first" >&2; exit 2; }
done
export QT_QPA_PLATFORM="${PIXMERE_BENCH_PLATFORM:-offscreen}"

data=${PIXMERE_BENCH_DATA:+$PIXMERE_BENCH_DATA/list}
data=${data:-${TMPDIR:-/tmp}/pixmere-list-bench}
downloads="$data/downloads"
catalogue="$data/program/images.txt"
if [ ! -f "$catalogue" ]; then
  mkdir -p "$data/program"
  "$build/catalogue-gen" "$data/program" "$downloads" 1000000 100000 100000
fi
files=$(find "$downloads" -maxdepth 1 -type f | wc -l)
size=$(stat -c %s "$catalogue")
echo "images.txt: $size bytes, $(wc -l < "$catalogue") lines; $downloads: $files files"

# A private home: the settings remember the download directory, nothing of the user's is read.
work=$(mktemp -d "${TMPDIR:-/tmp}/pixmere-list-run.XXXXXX")
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/home" "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" PIXMERE_HOME="$data/program/" XDG_CONFIG_HOME="$work/config" \
       XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
key='Software\Zembrant\Image Pixmere\General'
"$build/pixmere-reg" set "$key" 'Last Directory' REG_SZ "$downloads"
"$build/pixmere-reg" set "$key" DirMRU0 REG_SZ "$downloads"

# Waits (at most a minute) until the log holds n list-filled lines of every file.
filled() { grep -c "list-filled .* files=$files\$" "$1" 2>/dev/null || true; }
wait_filled() {
  i=0
  while [ "$(filled "$1")" -lt "$2" ]; do
    i=$((i + 1)); [ "$i" -lt 1200 ] || { echo "list.sh: no list-filled line" >&2; cat "$1" >&2; exit 1; }
    sleep 0.05
  done
}
field() { grep "list-filled .* files=$files\$" "$1" | sed -n "${2}p" | sed "s/.* $3=\([0-9.]*\).*/\1/"; }

: > "$work/start.txt"
: > "$work/refresh.txt"
: > "$work/peak.txt"
i=0
while [ "$i" -lt "$runs" ]; do
  log="$work/run$i.log"
  QT_LOGGING_RULES="pixmere.timing.debug=true" PIXMERE_LAUNCH_NS=$(date +%s%N) "$build/pixmere" 2> "$log" &
  pid=$!
  wait_filled "$log" 1
  field "$log" 1 ms >> "$work/start.txt"
  sent=$(date +%s%3N)
  "$build/pixmere-link" 32772
  wait_filled "$log" 2
  echo "$(field "$log" 2 at) - $sent" | bc >> "$work/refresh.txt"
  sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" >> "$work/peak.txt"
  kill -TERM "$pid"
  wait "$pid" || true
  pid=
  i=$((i + 1))
done

hyperfine -N -w 2 -r "$runs" --export-json "$work/tools.json" -n "mawk + find | sort -f" \
  "sh -c \"mawk -F, '{ n += NF } END { print n }' '$catalogue' > /dev/null; find '$downloads' -maxdepth 1 -printf '%f %s %T@\\\\n' | sort -f > /dev/null\"" |
  sed 's/^/  /'

python3 - "$work" "$size" <<'PY'
import json, statistics, sys
work, size = sys.argv[1], int(sys.argv[2])
read = lambda name: [float(v) for v in open(f"{work}/{name}").read().split()]
start, refresh, peak = read("start.txt"), read("refresh.txt"), max(read("peak.txt"))
tools = statistics.median(json.load(open(f"{work}/tools.json"))["results"][0]["times"]) * 1000
limit = 3 * size / 1024 + 150 * 1024
rows = [("start to list-filled", statistics.median(start)), ("F5 to list-filled", statistics.median(refresh))]
print(f"plain tools (median): {tools:.0f} ms")
ok = True
for name, ms in rows:
    print(f"{name:22} median {ms:6.0f} ms  {ms / tools:.2f} times the tools (at most 1.5)")
    ok = ok and ms <= 1.5 * tools
print(f"peak memory: {peak / 1024:.0f} MB, limit {limit / 1024:.0f} MB (3 x images.txt + 150 MB)")
sys.exit(0 if ok and peak <= limit else 1)
PY
