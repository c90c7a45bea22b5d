#!/bin/sh
# Peak memory of a cold LoadCatalogue of hostile images.txt files, each in a process of its own,
# as a multiple of the file's size:
#   bench/catalogue_hostile.sh [BUILD_DIR]      (default build)
# 16 MB of blank lines then one 240 MB line; 64 MB of blank lines; 64 MB of one short line
# repeated; images.txt linked to /dev/zero (refused at once: its figure is the process alone).
# Passes when every load stays within three times its file. The files are made once in
# $PIXMERE_BENCH_DATA/hostile (else $TMPDIR/pixmere-catalogue-bench/hostile) and kept.
set -eu
build=${1:-build}
probe="$build/catalogue-probe"
[ -x "$probe" ] || { echo "build the target catalogue-probe first" >&2; exit 2; }
data=${PIXMERE_BENCH_DATA:-${TMPDIR:-/tmp}/pixmere-catalogue-bench}/hostile
mkdir -p "$data"

blank_then_long() { head -c 16M /dev/zero | tr '\000' '\n'; head -c 240M /dev/zero | tr '\000' x; }
blank() { head -c 64M /dev/zero | tr '\000' '\n'; }
short_lines() { yes x | head -c 64M; }
for name in blank_then_long blank short_lines; do
  mkdir -p "$data/$name"
  [ -s "$data/$name/images.txt" ] || "$name" > "$data/$name/images.txt"
done
mkdir -p "$data/dev-zero"
ln -sf /dev/zero "$data/dev-zero/images.txt"

status=0
for name in blank_then_long blank short_lines dev-zero; do
  file="$data/$name/images.txt"
  size=$(stat -L -c %s "$file")
  [ "$size" -gt 0 ] || size=$((64 << 20))  # /dev/zero: measured against the others' 64 MB
  # Bounded, so that a loader that reads without end cannot take the machine down with it.
  peak=$( (ulimit -v 8388608; /usr/bin/time -v timeout 60 "$probe" load "$data/$name") 2>&1 | sed -n "s/.*Maximum resident set size (kbytes): //p")
  ratio=$(python3 -c "print('%.2f' % ($peak * 1024 / $size))")
  echo "$name: peak $peak kB, $ratio times the file (at most 3)"
  python3 -c "import sys; sys.exit(0 if $ratio <= 3 else 1)" || status=1
done
exit $status
