#!/bin/sh
# Sets up, builds and runs every test. Extra arguments go to ctest (e.g. -R catalogue).
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/packages.sh"
# shellcheck disable=SC2086
"$top/scripts/install-packages.sh" $PIXMERE_BUILD_PACKAGES $PIXMERE_TEST_PACKAGES
build="${PIXMERE_TEST_BUILD:-$top/build-test}"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXMERE_WARNINGS_AS_ERRORS=ON -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
exec ctest --output-on-failure -j "$(nproc)" "$@"
