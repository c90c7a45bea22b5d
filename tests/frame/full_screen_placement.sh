#!/bin/sh
# The main window after full-screen slide shows, on a real X server with a window manager
# (Xvfb and openbox): it comes back exactly where and as large as the list had it, show after
# show, ended with Toggle Image Mode or with Escape, and "Main Window" keeps that placement; a
# maximized window comes back maximized.
#   full_screen_placement.sh PIXMERE PIXMERE_LINK PIXMERE_REG   (run in a private home)
# Exits 77 (skipped) when Xvfb, openbox, xdotool, xwininfo or xprop is missing.
# Every wait is bounded by the clock, generously: on a loaded machine of two cores a server or
# the window manager can take many seconds to come up, and a wait that is met ends at once.
set -u
pixmere=$1
link=$2
reg=$3
for tool in Xvfb openbox xdotool xwininfo xprop python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/full-screen.XXXXXX")
xserver=
wm=
browser=
cleanup() {
  for p in $browser $wm $xserver; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# A display of its own: Xvfb picks a free number and writes it to the descriptor.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xserver=$!
deadline=$(($(date +%s) + 30))
while [ ! -s "$work/display" ]; do
  [ "$(date +%s)" -lt "$deadline" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(cat "$work/display")"
# The number is written as the server starts listening; it takes clients once it answers one.
until xprop -root >/dev/null 2>&1; do
  [ "$(date +%s)" -lt "$deadline" ] && kill -0 "$xserver" 2>/dev/null || { echo "FAIL: Xvfb does not answer"; exit 1; }
  sleep 0.05
done
openbox >"$work/openbox.log" 2>&1 &
wm=$!
# The window manager is there once it has said so on the root window.
deadline=$(($(date +%s) + 30))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  if [ "$(date +%s)" -ge "$deadline" ] || ! kill -0 "$wm" 2>/dev/null; then
    kill -0 "$wm" 2>/dev/null && echo "FAIL: openbox did not start in time" || echo "FAIL: openbox ended"
    cat "$work/openbox.log"
    exit 1
  fi
  sleep 0.05
done

downloads="$work/downloads"
mkdir -p "$downloads"
python3 - "$downloads" <<'PY'
import struct, sys
width, height = 320, 240
row = bytes([50, 100, 200]) * width
pixels = row * height
header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
for name in ("a.bmp", "b.bmp", "c.bmp"):
    open(f"{sys.argv[1]}/{name}", "wb").write(header + info + pixels)
PY

key='Software\Zembrant\Image Pixmere'
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Polls (at most twenty seconds) until the command's output is the text wanted; prints the last
# output.
wait_for() {
  want=$1
  shift
  deadline=$(($(date +%s) + 20))
  while :; do
    got=$("$@")
    [ "$got" = "$want" ] && break
    [ "$(date +%s)" -lt "$deadline" ] || break
    sleep 0.05
  done
  echo "$got"
}

window_rect() {
  xwininfo -id "$window" 2>/dev/null |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF}
         END {print x "," y " " w "x" h}'
}
# The window's inside for an outer rectangle, by the frame the window manager gives it.
inside_of() {
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  [ -n "$extents" ] || { echo "no frame"; return; }
  echo "$extents" | awk -F, -v x="$1" -v y="$2" -v w="$3" -v h="$4" \
    '{print x + $1 "," y + $3 " " w - $1 - $2 "x" h - $3 - $4}'
}
saved() {
  names='Horizontal Position|Vertical Position|Width|Height|Max'
  [ "$max" = 1 ] && names=Max
  "$reg" query "$key\\Main Window" | awk -F'\t' -v names="^($names)\$" '$1 ~ names {printf "%s=%s ", $1, $3}'
}
maximized() {
  xprop -id "$window" _NET_WM_STATE | grep -c "_NET_WM_STATE_MAXIMIZED"
}

# One start of the browser with the placement given, shows ended by the command given.
run_case() {
  name=$1 stop=$2 max=$3
  rm -rf "$XDG_CONFIG_HOME"
  mkdir -p "$XDG_CONFIG_HOME"
  "$reg" set "$key\\General" 'Last Directory' REG_SZ "$downloads"
  "$reg" set "$key\\General" DirMRU0 REG_SZ "$downloads"
  "$reg" set "$key\\General" 'Full Screen' REG_DWORD 1
  "$reg" set "$key\\Main Window" 'Horizontal Position' REG_DWORD 100
  "$reg" set "$key\\Main Window" 'Vertical Position' REG_DWORD 80
  "$reg" set "$key\\Main Window" Width REG_DWORD 700
  "$reg" set "$key\\Main Window" Height REG_DWORD 500
  "$reg" set "$key\\Main Window" Max REG_DWORD "$max"
  QT_QPA_PLATFORM=xcb "$pixmere" 2>"$work/$name.log" &
  browser=$!
  window=
  deadline=$(($(date +%s) + 30))
  while [ -z "$window" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || { fail "$name: no window"; cat "$work/$name.log"; return; }
    sleep 0.05
    window=$(xdotool search --onlyvisible --pid "$browser" --name "Image Pixmere" 2>/dev/null | head -1)
  done
  if [ "$max" = 1 ]; then
    [ "$(wait_for 1 maximized)" = 1 ] || fail "$name: not maximized at the start"
  else
    deadline=$(($(date +%s) + 20))
    while wanted=$(inside_of 100 80 700 500) && [ "$wanted" = "no frame" ]; do
      [ "$(date +%s)" -lt "$deadline" ] || { fail "$name: never framed"; return; }
      sleep 0.05
    done
    got=$(wait_for "$wanted" window_rect)
    [ "$got" = "$wanted" ] || fail "$name: at the start $got, not $wanted"
  fi
  for show in 1 2 3; do
    "$link" 32784
    got=$(wait_for "0,0 1280x1024" window_rect)
    [ "$got" = "0,0 1280x1024" ] || fail "$name: show $show is not full screen: $got"
    "$link" "$stop"
    if [ "$max" = 1 ]; then
      [ "$(wait_for 1 maximized)" = 1 ] || fail "$name: not maximized after show $show"
    else
      got=$(wait_for "$wanted" window_rect)
      [ "$got" = "$wanted" ] || fail "$name: after show $show $got, not $wanted"
    fi
  done
  # Saved as the list had it, now and at the end. (Of a maximized window only that it is: the
  # window manager reports passing states in and out of full screen, and no normal rectangle
  # can be told from them.)
  want="Horizontal Position=100 Vertical Position=80 Width=700 Height=500 Max=0 "
  [ "$max" = 1 ] && want="Max=1 "
  got=$(saved)
  [ "$got" = "$want" ] || fail "$name: saved during the run: $got"
  kill -TERM "$browser"
  wait "$browser"
  browser=
  got=$(saved)
  [ "$got" = "$want" ] || fail "$name: saved at the end: $got"
}

run_case toggle 32774 0
run_case escape 32818 0
run_case maximized 32774 1
[ "$failed" = 0 ] && echo "PASS"
exit "$failed"
