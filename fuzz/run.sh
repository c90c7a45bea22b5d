#!/bin/sh
# Runs every fuzz target at once, seeded from the picture corpora beside the project.
#   fuzz/run.sh BUILD_DIR [SECONDS]
# Work corpora, crash inputs and logs go to BUILD_DIR/fuzz-work/<target>/. A crashing input
# belongs in tests/pictures/regressions/, named after the fault it shows.
set -eu
build=$(cd "$1" && pwd)
seconds=${2:-300}
root=$(cd "$(dirname "$0")/.." && pwd)
corpora="$root/../shared/corpora"

seed() {  # seed TARGET PATTERN...
  dir="$build/fuzz-work/$1/seeds"
  mkdir -p "$dir"
  shift
  if [ -d "$corpora" ]; then
    for pattern in "$@"; do
      find "$corpora" -type f -name "$pattern" -size -300k -exec cp -f {} "$dir/" \;
    done
  fi
}

seed gif '*.gif'
seed bmp '*.bmp'
seed jpeg '*.jpg' '*.jpeg'
seed png '*.png'
seed webp '*.webp'
seed avif '*.avif'
seed jxl '*.jxl'
seed thumbnail_readback '*.jpg' '*.jpeg' '*.gif'
seed animation '*.gif' '*.webp'

targets="gif bmp jpeg png webp avif jxl thumbnail_readback animation"
pids=""
for target in $targets; do
  work="$build/fuzz-work/$target"
  mkdir -p "$work/corpus" "$work/crashes" "$work/tmp"
  TMPDIR="$work/tmp" "$build/fuzz_$target" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$work/crashes/" "$work/corpus" "$work/seeds" >"$work/log.txt" 2>&1 &
  pids="$pids $!"
done
status=0
for pid in $pids; do wait "$pid" || status=1; done
for target in $targets; do
  echo "== $target"
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|^#[0-9]+.*DONE' "$build/fuzz-work/$target/log.txt" || true
  tail -n 1 "$build/fuzz-work/$target/log.txt"
  ls "$build/fuzz-work/$target/crashes"
done
exit $status
