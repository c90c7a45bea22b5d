#!/bin/sh
# Sets up, builds and starts Image Pixmere on this machine's display.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/packages.sh"
# shellcheck disable=SC2086
"$top/scripts/install-packages.sh" $PIXMERE_BUILD_PACKAGES
build="$top/build"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXMERE_WARNINGS_AS_ERRORS=ON -DPIXMERE_BUILD_TESTS=OFF -DPIXMERE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target pixmere pixmere-link

if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ]; then
  echo "No display here: run it as  xvfb-run -a $0  (package xvfb) or from a desktop session." >&2
  exit 1
fi
exec "$build/pixmere" "$@"
