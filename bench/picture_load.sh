#!/bin/sh
# LoadPicture of a 4000 x 3000 JPEG beside djpeg on the same file, and its peak memory.
#   bench/picture_load.sh [BUILD_DIR]      (default build; needs hyperfine and libjpeg-turbo-progs)
# Passes when the load takes at most 1.15 times djpeg's time and the peak memory is at most
# 1.2 times the decoded pixels plus 10 MB. The machine may be shared: the medians of 60 runs each
# are compared, and a busy machine can still tip one run over.
set -eu
build=${1:-build}
once="$build/picture_load_once"
[ -x "$once" ] || { echo "build the target picture_load_once first ($once)" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing" >&2; exit 2; }
command -v djpeg >/dev/null || { echo "djpeg is missing (package libjpeg-turbo-progs)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/pixmere-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
photo="$work/photo.jpg"
"$once" make "$photo"
echo "photo: $(stat -c %s "$photo") bytes"

hyperfine --warmup 5 --runs 60 -N --export-json "$work/times.json" \
  "$once $photo" "djpeg -outfile /dev/null $photo"
ratio=$(python3 -c "
import json; r = json.load(open('$work/times.json'))['results']
print('%.3f' % (r[0]['median'] / r[1]['median']))")
echo "LoadPicture / djpeg (medians): $ratio (at most 1.15)"

"$once" --memory "$photo" && memory=ok || memory=over
/usr/bin/time -v "$once" "$photo" 2>&1 | grep 'Maximum resident' || true
python3 -c "import sys; sys.exit(0 if $ratio <= 1.15 else 1)" && [ "$memory" = ok ]
