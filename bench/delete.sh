#!/bin/sh
# Select All, then Delete, in a directory of many pictures, in the details view and in the grid:
# the time from the Delete command (sent as 32781 through pixmere-link, the question switched off)
# to the browser's trashed timing line, which comes when the list shows what is left. The
# pictures go to the Trash (of the private home), or for good with USE_TRASH=0; from the Trash
# they come back with Undo (32850), timed from the command to the undone timing line.
#   bench/delete.sh [BUILD_DIR] [RUNS] [COUNTS]   (default build, 3 runs, "10000 100000")
# Passes when every median for 10,000 pictures is within 1 s. The pictures are empty files made
# afresh for every run in $TMPDIR; runs on the offscreen platform unless PIXMERE_BENCH_PLATFORM
# names another.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
runs=${2:-3}
counts=${3:-10000 100000}
for tool in python3 bc; do
  command -v "$tool" >/dev/null || { echo "delete.sh: $tool is missing" >&2; exit 2; }
done
for program in pixmere pixmere-link pixmere-reg; do
  [ -x "$build/$program" ] || { echo "delete.sh: build the target $program first" >&2; exit 2; }
done
export QT_QPA_PLATFORM="${PIXMERE_BENCH_PLATFORM:-offscreen}"

work=$(mktemp -d "${TMPDIR:-/tmp}/pixmere-delete-run.XXXXXX")
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT INT TERM
downloads="$work/downloads"

# Waits (at most two minutes) until the log holds a line matching the pattern.
wait_line() {
  i=0
  while ! grep -q "$2" "$1" 2>/dev/null; do
    i=$((i + 1)); [ "$i" -lt 2400 ] || { echo "delete.sh: no line '$2'" >&2; cat "$1" >&2; exit 1; }
    sleep 0.05
  done
}

: > "$work/results.txt"
for count in $counts; do
  for thumbnails in 0 1; do
    run=0
    while [ "$run" -lt "$runs" ]; do
      # A private home each time: nothing of the user's is read or deleted.
      rm -rf "$work/home" "$work/program" "$work/config" "$work/data" "$work/runtime" "$downloads"
      mkdir -p "$work/home" "$work/program" "$work/config" "$work/data" "$work/runtime" "$downloads"
      chmod 700 "$work/runtime"
      export HOME="$work/home" PIXMERE_HOME="$work/program/" XDG_CONFIG_HOME="$work/config" \
             XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
      python3 -c "
import os, sys
for i in range(int(sys.argv[2])): open(os.path.join(sys.argv[1], 'p%06d.jpg' % i), 'wb').close()
" "$downloads" "$count"
      key='Software\Zembrant\Image Pixmere\General'
      "$build/pixmere-reg" set "$key" 'Last Directory' REG_SZ "$downloads"
      "$build/pixmere-reg" set "$key" DirMRU0 REG_SZ "$downloads"
      "$build/pixmere-reg" set "$key" 'Ask Before Delete' REG_DWORD 0
      "$build/pixmere-reg" set "$key" 'Show Thumbnails' REG_DWORD "$thumbnails"
      "$build/pixmere-reg" set "$key" 'Use Trash' REG_DWORD "${USE_TRASH:-1}"

      log="$work/run.log"
      QT_LOGGING_RULES="pixmere.timing.debug=true" "$build/pixmere" 2> "$log" &
      pid=$!
      wait_line "$log" "list-filled .* files=$count\$"
      "$build/pixmere-link" 32804
      sent=$(date +%s%3N)
      "$build/pixmere-link" 32781
      wait_line "$log" "trashed at="
      line=$(grep "trashed at=" "$log")
      case "$line" in
        *" files=$count"*) ;;
        *) echo "delete.sh: not every picture went: $line" >&2; exit 1 ;;
      esac
      at=$(echo "$line" | sed 's/.* at=\([0-9]*\).*/\1/')
      echo "delete $count $thumbnails $(echo "$at - $sent" | bc)" >> "$work/results.txt"
      if [ "${USE_TRASH:-1}" = 1 ]; then
        sent=$(date +%s%3N)
        "$build/pixmere-link" 32850
        wait_line "$log" "undone at="
        line=$(grep "undone at=" "$log")
        at=$(echo "$line" | sed 's/.* at=\([0-9]*\).*/\1/')
        echo "undo $count $thumbnails $(echo "$at - $sent" | bc)" >> "$work/results.txt"
        back=$(find "$downloads" -maxdepth 1 -name '*.jpg' | wc -l)
        [ "$back" -eq "$count" ] || { echo "delete.sh: $back of $count pictures came back" >&2; exit 1; }
        find "$downloads" -maxdepth 1 -name '*.jpg' -delete
      fi
      kill -TERM "$pid"
      wait "$pid" || true
      pid=
      left=$(find "$downloads" -maxdepth 1 -name '*.jpg' | wc -l)
      [ "$left" -eq 0 ] || { echo "delete.sh: $left pictures left on disk" >&2; exit 1; }
      run=$((run + 1))
    done
  done
done

python3 - "$work/results.txt" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    what, count, grid, ms = line.split()
    rows.setdefault((what, int(count), grid == "1"), []).append(float(ms))
ok = True
for (what, count, grid), times in sorted(rows.items()):
    median = statistics.median(times)
    arrangement = "grid" if grid else "details"
    print(f"{what:6} {count:7d} pictures, {arrangement:7}: median {median:7.0f} ms "
          f"(runs: {', '.join(f'{t:.0f}' for t in times)})")
    if what == "delete" and count == 10000 and median > 1000:
        ok = False
print("10,000 pictures within 1 s:", "yes" if ok else "NO")
sys.exit(0 if ok else 1)
PY
