#!/bin/sh
# Whole-command speed of pixmere-thumbs side by side with other thumbnailers (hyperfine), over
# 200 photo-like 1920 x 1080 JPEGs made afresh by thumbs_make_pictures:
#   1. all cores: pixmere-thumbs, vipsthumbnail --size 64x64 and mogrify -sample 64x64, the
#      last two fed 14 files at a time through xargs -P $(nproc);
#   2. one core: pixmere-thumbs -j 1 against a full djpeg decode of every picture;
#   3. the peak memory of one run over the 200 pictures, and of one over three sparse 4 GB files
#      named .jpg (which hold no picture and must cost next to nothing).
# Usage: bench/thumbs.sh [BUILD_DIR] [RUNS]    (BUILD_DIR holds pixmere-thumbs and
# thumbs_make_pictures; default build-thumbs beside this script's folder)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build-thumbs}" && pwd)
runs=${2:-10}
for tool in hyperfine vipsthumbnail mogrify djpeg taskset truncate; do
  command -v "$tool" >/dev/null || { echo "thumbs.sh: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pixmere-thumbs-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/pics" "$work/vips" "$work/magick" "$work/config" "$work/data" "$work/huge"
# A private settings home: the defaults (64 x 64, thumbnails kept), nothing of the user's touched.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
"$build/thumbs_make_pictures" "$work/pics" 200 1920 1080
pics="$work/pics"
jobs=$(nproc)
echo "200 pictures, $(du -sh "$pics" | cut -f1), $jobs processors"

hyperfine --warmup 1 --runs "$runs" --export-csv "$work/all.csv" \
  -n "pixmere-thumbs" --prepare "rm -f $pics/*.thu" "$build/pixmere-thumbs $pics" \
  -n "vipsthumbnail" --prepare "rm -f $work/vips/*" \
  "ls $pics/*.jpg | xargs -P $jobs -n 14 vipsthumbnail --size 64x64 -o $work/vips/%s.jpg" \
  -n "mogrify -sample" --prepare "rm -f $work/magick/*" \
  "ls $pics/*.jpg | xargs -P $jobs -n 14 mogrify -path $work/magick -sample 64x64"

hyperfine --warmup 1 --runs "$runs" --export-csv "$work/one.csv" \
  -n "pixmere-thumbs -j 1" --prepare "rm -f $pics/*.thu" "taskset -c 1 $build/pixmere-thumbs -j 1 $pics" \
  -n "djpeg of each" --prepare "true" \
  "taskset -c 1 sh -c 'for f in $pics/*.jpg; do djpeg -outfile /dev/null \$f; done'"

echo
# The machine is shared: the median and the best run say more than the mean.
echo "files per second:        median    best"
tail -q -n +2 "$work/all.csv" "$work/one.csv" |
  awk -F, '{ printf "  %-22s %7.0f %7.0f\n", $1, 200 / $4, 200 / $7 }'

# Peak resident memory in MB of one pixmere-thumbs run over a directory.
peak() {
  /usr/bin/time -f %M "$build/pixmere-thumbs" "$1" 2>&1 >/dev/null | tail -n 1 | awk '{ printf "%.1f", $1 / 1024 }'
}
rm -f "$pics"/*.thu
for i in 1 2 3; do truncate -s 4G "$work/huge/zeros$i.jpg"; done
echo
echo "peak memory:             200 pictures $(peak "$pics") MB, three sparse 4 GB files $(peak "$work/huge") MB"
