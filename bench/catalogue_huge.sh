#!/bin/sh
# Peak memory of loading a 1 GB catalogue (20 million short lines), as images.txt and as add.txt,
# each in a process of its own, as a multiple of the file's size:
#   bench/catalogue_huge.sh [BUILD_DIR]      (default build)
# Passes when each stays within three times its file. The file is made in
# $PIXMERE_BENCH_DATA/huge (else $TMPDIR/pixmere-catalogue-bench/huge), add.txt as a second name
# of images.txt, and removed afterwards unless PIXMERE_BENCH_KEEP is set: it takes 1 GB of disk.
set -eu
build=${1:-build}
probe="$build/catalogue-probe"
[ -x "$probe" ] || { echo "build the target catalogue-probe first" >&2; exit 2; }
data=${PIXMERE_BENCH_DATA:-${TMPDIR:-/tmp}/pixmere-catalogue-bench}/huge
mkdir -p "$data/images" "$data/add"
if [ ! -s "$data/images/images.txt" ]; then
  # 54 bytes a line: /dl/p/00000000.jpg,s0000000,alt.p,10000,1700000000,0 and CR LF.
  awk 'BEGIN { for (i = 0; i < 20000000; i++)
                 printf "/dl/p/%08d.jpg,s%07d,alt.p,%d,1700000000,0\r\n", i, i % 10000000, 10000 + i % 90000 }' \
    > "$data/images/images.txt"
fi
ln -f "$data/images/images.txt" "$data/add/add.txt"

status=0
size=$(stat -c %s "$data/images/images.txt")
for what in load add; do
  dir=$data/images
  [ "$what" = add ] && dir=$data/add
  peak=$(/usr/bin/time -v "$probe" "$what" "$dir" 2>&1 | sed -n "s/.*Maximum resident set size (kbytes): //p")
  ratio=$(python3 -c "print('%.2f' % ($peak * 1024 / $size))")
  echo "$what: $size bytes, peak $peak kB, $ratio times the file (at most 3)"
  python3 -c "import sys; sys.exit(0 if $ratio <= 3 else 1)" || status=1
done
[ -n "${PIXMERE_BENCH_KEEP:-}" ] || rm -rf "$data"
exit $status
