#!/bin/sh
# Sets up, builds and starts Image Pixmere on this machine's display.
#   scripts/run.sh [ARGS...]   the browser with your own settings and files (ARGS go to it)
#   scripts/run.sh --demo      the browser in a private world of its own (program directory,
#                              settings, runtime directory, all removed at the end), over a
#                              download directory of sample pictures, with the sample newsreader
#                              feeding it new ones and asking now and then for one to be shown
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/packages.sh"
# shellcheck disable=SC2086
"$top/scripts/install-packages.sh" $PIXMERE_BUILD_PACKAGES
build="$top/build"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXMERE_WARNINGS_AS_ERRORS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target pixmere pixmere-link pixmere-newsfeed pixmere-reg

if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ]; then
  echo "No display here: run it as  xvfb-run -a $0  (package xvfb) or from a desktop session." >&2
  exit 1
fi
[ "$1" = "--demo" ] || exec "$build/pixmere" "$@"

# ---- The demo ----
# Its own world: nothing of the user's is read or written. The display stays the user's: a
# Wayland socket named relative to the runtime directory is named in full first.
world=$(mktemp -d "${TMPDIR:-/tmp}/pixmere-demo.XXXXXX")
feed=
browser=
finish() {
  for pid in $feed $browser; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$world"
}
trap finish EXIT
trap 'exit 130' INT TERM
mkdir -p "$world/program" "$world/config" "$world/data" "$world/runtime" "$world/tmp" "$world/downloads"
chmod 700 "$world/runtime"
if [ -n "$WAYLAND_DISPLAY" ] && [ "${WAYLAND_DISPLAY#/}" = "$WAYLAND_DISPLAY" ] && [ -n "$XDG_RUNTIME_DIR" ]; then
  export WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
fi
export PIXMERE_HOME="$world/program/" XDG_CONFIG_HOME="$world/config" XDG_DATA_HOME="$world/data" \
       XDG_RUNTIME_DIR="$world/runtime" ZEMBRANT_MACHINE_HIVE="$world/config/machine.hive" TMPDIR="$world/tmp"
downloads="$world/downloads"
# The sample newsreader is a helper, not a program of the PATH: the one just built, else the
# one installed beside the browser (libexec/pixmere/).
newsfeed="$build/pixmere-newsfeed"
if [ ! -x "$newsfeed" ] && installed=$(command -v pixmere); then
  newsfeed="$(dirname "$installed")/../libexec/pixmere/pixmere-newsfeed"
fi

# A few dozen pictures "decoded" before the browser starts: their records wait in add.txt, with
# their newsgroups and subjects, and the first Refresh takes them in.
echo "Decoding 36 sample pictures into $downloads ..."
"$newsfeed" --count 36 --interval 0 --view-every 0 --seed 1 --download "$downloads" >/dev/null 2>&1
general='Software\Zembrant\Image Pixmere\General'
"$build/pixmere-reg" set "$general" "Last Directory" REG_SZ "$downloads"
"$build/pixmere-reg" set "$general" "DirMRU0" REG_SZ "$downloads"
"$build/pixmere-reg" set "$general" "Show Thumbnails" REG_DWORD 1
"$build/pixmere-reg" set 'Software\Zembrant\Image Pixmere\Main Window' Width REG_DWORD 900
"$build/pixmere-reg" set 'Software\Zembrant\Image Pixmere\Main Window' Height REG_DWORD 640

"$build/pixmere" &
browser=$!
# The newsreader starts once the browser listens.
tries=0
until "$build/pixmere-link" raise 2>/dev/null; do
  tries=$((tries + 1))
  if [ "$tries" -ge 100 ] || ! kill -0 "$browser" 2>/dev/null; then
    echo "The browser did not come up." >&2
    exit 1
  fi
  sleep 0.1
done
echo "The sample newsreader delivers a picture every 3 seconds and asks for every fourth to be"
echo "shown. Close the browser's window to end the demo."
"$newsfeed" --interval 3 --view-every 4 --download "$downloads" &
feed=$!
status=0
wait "$browser" || status=$?
browser=
exit "$status"
