# Sourced by the catalogue benchmark scripts: checks the tools and makes the generated data once.
# Sets build, probe, data and catalogue. The data lives in $PIXMERE_BENCH_DATA (else
# $TMPDIR/pixmere-catalogue-bench) and is kept, as catalogue_bench does.
build=${1:-build}
probe="$build/catalogue-probe"
gen="$build/catalogue-gen"
[ -x "$probe" ] && [ -x "$gen" ] || { echo "build the targets catalogue-probe and catalogue-gen first" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing" >&2; exit 2; }

data=${PIXMERE_BENCH_DATA:-${TMPDIR:-/tmp}/pixmere-catalogue-bench}
catalogue="$data/program/images.txt"
if [ ! -f "$catalogue" ]; then
  mkdir -p "$data/program"
  "$gen" "$data/program" "$data/alt.binaries.pictures.nature"
fi
