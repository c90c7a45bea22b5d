#!/bin/sh
# A cold LoadCatalogue of a 1,000,000-line images.txt, each in a process of its own, beside awk
# summing a field of the same file, and the load's peak memory.
#   bench/catalogue.sh [BUILD_DIR]      (default build; needs hyperfine)
# Passes when the load's median time is at most awk's and its peak memory at most three times
# the file. The data is made once in $PIXMERE_BENCH_DATA (else $TMPDIR/pixmere-catalogue-bench)
# and kept, as catalogue_bench does. The machine may be shared: medians of 15 runs are compared.
set -eu
. "$(dirname "$0")/catalogue_data.sh"
size=$(stat -c %s "$catalogue")
echo "images.txt: $size bytes, $(wc -l < "$catalogue") lines"

times=$(mktemp "${TMPDIR:-/tmp}/pixmere-bench.XXXXXX")
trap 'rm -f "$times"' EXIT INT TERM
hyperfine -w 2 -r 15 -N --export-json "$times" \
  "$probe load $data/program" "awk -F, '{s+=\$4} END {print s}' $catalogue"
ratio=$(python3 -c "
import json; r = json.load(open('$times'))['results']
print('%.3f' % (r[0]['median'] / r[1]['median']))")
echo "LoadCatalogue / awk (medians): $ratio (at most 1.0)"

peak=$(/usr/bin/time -v "$probe" load "$data/program" 2>&1 | sed -n 's/.*Maximum resident set size (kbytes): //p')
memory=$(python3 -c "print('%.2f' % ($peak * 1024 / $size))")
echo "peak memory: $peak kB, $memory times the file (at most 3)"
python3 -c "import sys; sys.exit(0 if $ratio <= 1.0 and $memory <= 3 else 1)"
