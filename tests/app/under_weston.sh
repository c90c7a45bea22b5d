#!/bin/sh
# Runs a test program whose browsers show their windows on Wayland: a headless weston of its
# own, in the test's private runtime directory, for as long as the program runs. Every Qt
# warning of the programs is fatal there, so that what the compositor refuses (placing a window,
# taking the focus) is never met with an error. Skipped (exit 77), saying so, without weston or
# Qt's Wayland platform.
#   under_weston.sh TEST-PROGRAM [ARGUMENTS...]
if ! command -v weston >/dev/null 2>&1; then
  echo "skipped: weston is not installed (packages weston and qt6-wayland)"
  exit 77
fi
plugin=
for dir in /usr/lib/*/qt6/plugins/platforms /usr/lib/qt6/plugins/platforms /usr/lib64/qt6/plugins/platforms; do
  [ -f "$dir/libqwayland-generic.so" ] && plugin="$dir/libqwayland-generic.so"
done
if [ -z "$plugin" ]; then
  echo "skipped: Qt's Wayland platform is not installed (package qt6-wayland)"
  exit 77
fi
: "${XDG_RUNTIME_DIR:?the runtime directory of tests/isolated.sh}"
socket=pixmere-test-wayland
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --width=1280 --height=800 \
  >"$XDG_RUNTIME_DIR/weston.log" 2>&1 &
compositor=$!
trap 'kill "$compositor" 2>/dev/null; wait "$compositor" 2>/dev/null' EXIT
trap 'exit 130' INT TERM
# Up when its socket is there: a few seconds at most, bounded by the clock.
deadline=$(($(date +%s) + 20))
until [ -S "$XDG_RUNTIME_DIR/$socket" ]; do
  if ! kill -0 "$compositor" 2>/dev/null || [ "$(date +%s)" -ge "$deadline" ]; then
    echo "FAIL: weston did not come up:"
    cat "$XDG_RUNTIME_DIR/weston.log"
    exit 1
  fi
  sleep 0.1
done
echo "weston is up on $socket"
# Under LeakSanitizer (a build with PIXMERE_SANITIZE), what Qt's Wayland client leaves to the
# process's end is not reported as the browser's leak; the full stack of every allocation is
# kept, since the libraries' own frames are what the suppressions name.
LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/wayland_leaks.supp:fast_unwind_on_malloc=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
# Named in full: each browser of the test has a runtime directory of its own.
WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$socket" PIXMERE_TEST_PLATFORM=wayland QT_FATAL_WARNINGS=1 "$@"
status=$?
[ "$status" -eq 0 ] || { echo "weston's log:"; tail -20 "$XDG_RUNTIME_DIR/weston.log"; }
exit "$status"
