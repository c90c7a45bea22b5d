#!/bin/sh
# The duplicate search's hashing against pixmere-thumbs over the same photo-like 1920 x 1080
# JPEGs (hyperfine), then a second search with the cache filled.
# Usage: bench/duplicates.sh [BUILD_DIR] [PICTURES] [RUNS]   (default build-test, 2000, 3)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build-test}" && pwd)
count=${2:-2000}
runs=${3:-3}
command -v hyperfine >/dev/null || { echo "duplicates.sh: hyperfine is not installed" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pixmere-duplicates-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/pics" "$work/config" "$work/data"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
"$build/thumbs_make_pictures" "$work/pics" "$count" 1920 1080
echo "$count pictures, $(du -sh "$work/pics" | cut -f1), $(nproc) processors"
hyperfine --warmup 1 --runs "$runs" \
  -n "pixmere-thumbs" --prepare "rm -f $work/pics/*.thu" "$build/pixmere-thumbs $work/pics" \
  -n "duplicate search, first" --prepare "rm -f $work/hashes.txt $work/pics/*.thu" \
  "$build/duplicates_bench $work/pics $work/hashes.txt"
"$build/duplicates_bench" "$work/pics" "$work/hashes.txt" >/dev/null
echo "second search, the cache filled:"
"$build/duplicates_bench" "$work/pics" "$work/hashes.txt"
