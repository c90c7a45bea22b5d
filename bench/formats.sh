#!/bin/sh
# LoadPicture of one photograph as PNG, WebP, AVIF and JPEG XL, each beside its library's own
# command-line decoder on the same file (one thread each: djxl with one worker), as a ratio of
# medians:
#   bench/formats.sh [BUILD_DIR]     (needs hyperfine, netpbm, webp, libavif-bin, libjxl-tools,
#                                     libjpeg-turbo-progs; the target picture_load_once)
# The photograph is the 4000 x 3000 one of bench/picture_load.sh, encoded by each library's own
# encoder. The command-line decoders write what costs them least (PPM, or Y4M for avifdec, which
# then skips the conversion to RGB that LoadPicture does), so each ratio is against a floor.
set -eu
build=${1:-build}
once="$build/picture_load_once"
[ -x "$once" ] || { echo "build the target picture_load_once first ($once)" >&2; exit 2; }
for tool in hyperfine djpeg pnmtopng pngtopnm cwebp dwebp avifenc avifdec cjxl djxl; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pixmere-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
"$once" make "$work/photo.jpg"
djpeg -outfile "$work/photo.ppm" "$work/photo.jpg"
pnmtopng "$work/photo.ppm" >"$work/photo.png" 2>/dev/null
cwebp -quiet -q 80 "$work/photo.png" -o "$work/photo.webp"
avifenc -s 8 -j 1 "$work/photo.png" "$work/photo.avif" >/dev/null
cjxl -e 3 "$work/photo.png" "$work/photo.jxl" >/dev/null 2>&1
ls -l "$work"/photo.png "$work"/photo.webp "$work"/photo.avif "$work"/photo.jxl

ratio() {  # ratio NAME OURS THEIRS
  hyperfine --warmup 3 --runs "${RUNS:-20}" -N --export-json "$work/$1.json" "$2" "$3" >/dev/null
  python3 -c "
import json; r = json.load(open('$work/$1.json'))['results']
print('%-5s LoadPicture %7.1f ms, its library\'s own decoder %7.1f ms: ratio %.3f' % ('$1', r[0]['median'] * 1e3,
      r[1]['median'] * 1e3, r[0]['median'] / r[1]['median']))"
}
ratio png "$once $work/photo.png" "sh -c 'pngtopnm $work/photo.png >/dev/null'"
ratio webp "$once $work/photo.webp" "dwebp -quiet $work/photo.webp -ppm -o /dev/null"
ratio avif "$once $work/photo.avif" "avifdec -j 1 $work/photo.avif $work/out.y4m"
ratio jxl "$once $work/photo.jxl" "djxl $work/photo.jxl $work/out.ppm --num_threads=1"
