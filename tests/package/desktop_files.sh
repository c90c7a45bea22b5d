#!/bin/sh
# What a desktop reads of the installed program: the AppStream metainfo passes
# appstreamcli validate --no-net and names the desktop entry's media types and the installed
# programs, the desktop entry passes desktop-file-validate, and the icon is there at every
# size of the hicolor theme, each PNG of its own size, and as SVG. A validator that is not
# installed is skipped, saying so; the rest is checked all the same.
#   desktop_files.sh BUILD-DIRECTORY SOURCE-DIRECTORY PROGRAM...
build=$1
source=$2
shift 2
fail=0
problem() {
  echo "FAIL: $*"
  fail=1
}
metainfo="$build/generated/com.zembrant.pixmere.metainfo.xml"
desktop="$source/src/resources/pixmere.desktop"

if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net --pedantic "$metainfo" || problem "appstreamcli refuses $metainfo"
else
  echo "skipped: appstreamcli is not installed (package appstream)"
fi
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$desktop" || problem "desktop-file-validate refuses $desktop"
else
  echo "skipped: desktop-file-validate is not installed (package desktop-file-utils)"
fi

# The metainfo offers what the desktop entry opens and what is on the PATH, no more.
sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | grep -v '^$' | sort >"$TMPDIR/entry.types"
sed -n 's|.*<mediatype>\(.*\)</mediatype>.*|\1|p' "$metainfo" | sort >"$TMPDIR/metainfo.types"
diff -u "$TMPDIR/entry.types" "$TMPDIR/metainfo.types" || problem "media types: desktop entry (-), metainfo (+)"
printf '%s\n' "$@" | sort >"$TMPDIR/programs"
sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo" | sort >"$TMPDIR/binaries"
diff -u "$TMPDIR/programs" "$TMPDIR/binaries" || problem "programs: installed (-), metainfo (+)"
grep -q '<launchable type="desktop-id">pixmere.desktop</launchable>' "$metainfo" ||
  problem "the metainfo does not launch pixmere.desktop"
[ "$(grep -c '<screenshot' "$metainfo")" -ge 2 ] || problem "the README's two screenshots are not in the metainfo"
for shot in $(sed -n 's|.*<image>.*/\(docs/[^<]*\)</image>.*|\1|p' "$metainfo"); do
  [ -f "$source/$shot" ] || problem "the screenshot $shot is not in the tree"
done

# Each size drawn at its size: a PNG's width and height are at bytes 16 to 23.
for size in 16 22 24 32 48 64 128 256; do
  icon="$source/src/resources/icons/pixmere-$size.png"
  if [ ! -f "$icon" ]; then
    problem "no icon of $size pixels"
    continue
  fi
  dimensions=$(od -An -tu1 -j16 -N8 "$icon" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
  [ "$dimensions" = "${size}x${size}" ] || problem "pixmere-$size.png is $dimensions"
done
grep -q '<svg' "$source/src/resources/icons/pixmere.svg" 2>/dev/null || problem "no SVG icon"

[ "$fail" -eq 0 ] && echo "the desktop files are whole"
exit "$fail"
