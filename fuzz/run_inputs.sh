#!/bin/sh
# Runs one fuzz target once over every file of the input directories that are there, as CTest's
# test of it: fuzz/run_inputs.sh TARGET LIBFUZZER DIR...  (LIBFUZZER is ON for a libFuzzer
# target, anything else for one linked to corpus_driver.cpp, which walks the directories itself).
# Exit 77 (skipped) when none of the directories is there.
target=$1
libfuzzer=$2
shift 2
if [ "$libfuzzer" != ON ]; then
  exec "$target" "$@"
fi
found=0
for dir in "$@"; do
  if [ -d "$dir" ]; then found=1; else echo "skipped: $dir is missing"; fi
done
[ "$found" = 1 ] || { echo "skipped: none of the input directories is there"; exit 77; }
list=$(mktemp) || exit 1
trap 'rm -f "$list"' EXIT
for dir in "$@"; do
  [ -d "$dir" ] && find "$dir" -type f -size -8192k
done | sort >"$list"
# libFuzzer runs each file named on its command line once: no mutation, no corpus written.
tr '\n' '\0' <"$list" | xargs -0 "$target" >/dev/null 2>"$list.log" || {
  tail -n 40 "$list.log"
  rm -f "$list.log"
  exit 1
}
rm -f "$list.log"
echo "$(wc -l <"$list") inputs run"
