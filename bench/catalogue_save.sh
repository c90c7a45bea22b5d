#!/bin/sh
# SaveCatalogue of a 1,000,000-line images.txt, each in a process of its own, beside the load of
# the same file and beside dd writing the same bytes and flushing them to disk.
#   bench/catalogue_save.sh [BUILD_DIR]      (default build; needs hyperfine)
# "catalogue-probe resave" loads images.txt and saves it over itself, so its time less the load's
# is the save's. A save cannot be quicker than the disk takes the file: dd's time is that bound,
# and the save passes when it takes at most as long as dd (medians of 15 runs; the machine may be
# shared). The data is made as bench/catalogue.sh makes it; the saves go to a copy of it.
set -eu
. "$(dirname "$0")/catalogue_data.sh"
work="$data/resave"
mkdir -p "$work"
cp "$catalogue" "$work/images.txt"
echo "images.txt: $(stat -c %s "$catalogue") bytes, $(wc -l < "$catalogue") lines"

times=$(mktemp "${TMPDIR:-/tmp}/pixmere-bench.XXXXXX")
trap 'rm -f "$times" "$work/dd.txt"' EXIT INT TERM
hyperfine -w 2 -r 15 -N --export-json "$times" \
  "$probe load $work" "$probe resave $work" "dd if=$catalogue of=$work/dd.txt bs=4M conv=fsync"
cmp -s "$catalogue" "$work/images.txt" || { echo "the saved images.txt differs from the one loaded" >&2; exit 1; }
python3 - "$times" <<'EOF'
import json, sys
load, resave, dd = (r['median'] for r in json.load(open(sys.argv[1]))['results'])
save = resave - load
print('SaveCatalogue (resave less load, medians): %.0f ms' % (save * 1000))
print('SaveCatalogue / LoadCatalogue: %.2f' % (save / load))
print('SaveCatalogue / dd writing and flushing the file: %.2f (at most 1.0)' % (save / dd))
sys.exit(0 if save <= dd else 1)
EOF
