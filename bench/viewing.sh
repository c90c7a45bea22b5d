#!/bin/sh
# Walking through 40 photos of 4000 x 3000 (JPEG, quality 90) in the image view on the offscreen
# platform's 800 x 600 screen, measured on the browser's `shown` timing lines (position,
# prefetched, wait from the command to the paint), commands sent through the browser's socket:
#   a. Next every 250 ms from the first to the last: at least 38 of the 39 steps take a picture
#      decoded ahead, median wait at most 5 ms;
#   b. Next every 40 ms, as a held key repeats: at least 36 of the 39 steps painted, at least 30
#      of them decoded ahead, median wait at most 20 ms;
#   c. End from the first picture (the last one is not decoded ahead): painted within 1.1 times
#      what `djpeg -scale 1/4` takes for the same file, timed side by side, and the window
#      answers meanwhile (a `raise` sent after End is answered before the picture is painted);
#   d. the peak memory of each run within 6 pictures + 150 MB.
#   bench/viewing.sh [BUILD_DIR]       (taskset -c 0,1 bench/viewing.sh for a machine of 2 cores)
# Needs python3 and djpeg. The photos are made once in $PIXMERE_BENCH_DATA/viewer (else
# $TMPDIR/pixmere-viewer-bench, shared with viewer.sh) and kept.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
for tool in python3 djpeg; do
  command -v "$tool" >/dev/null || { echo "viewing.sh: $tool is missing" >&2; exit 2; }
done
for program in pixmere pixmere-reg thumbs_make_pictures; do
  [ -x "$build/$program" ] || { echo "viewing.sh: build the target $program first" >&2; exit 2; }
done
data=${PIXMERE_BENCH_DATA:+$PIXMERE_BENCH_DATA/viewer}
data=${data:-${TMPDIR:-/tmp}/pixmere-viewer-bench}
if [ "$(find "$data/downloads" -name 'photo-*.jpg' 2>/dev/null | wc -l)" -ne 40 ]; then
  rm -rf "$data/downloads" && mkdir -p "$data/downloads"
  echo "making 40 photos of 4000 x 3000 in $data/downloads"
  "$build/thumbs_make_pictures" "$data/downloads" 40 4000 3000
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/pixmere-viewing-run.XXXXXX")
[ -n "${PIXMERE_BENCH_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT INT TERM
exec python3 - "$build" "$data/downloads" "$work" <<'PY'
import os, re, socket, statistics, subprocess, sys, time
build, downloads, work = sys.argv[1:4]
key = r"Software\Zembrant\Image Pixmere\General"

class Browser:
    """The browser in a private home of its own, its timing lines read as they come."""
    def __init__(self, name):
        self.home = os.path.join(work, name)
        for d in ("home", "program", "config", "data", "runtime"):
            os.makedirs(os.path.join(self.home, d), exist_ok=True)
        os.chmod(os.path.join(self.home, "runtime"), 0o700)
        env = dict(os.environ, HOME=f"{self.home}/home", PIXMERE_HOME=f"{self.home}/program/",
                   XDG_CONFIG_HOME=f"{self.home}/config", XDG_DATA_HOME=f"{self.home}/data",
                   XDG_RUNTIME_DIR=f"{self.home}/runtime", QT_QPA_PLATFORM="offscreen",
                   PIXMERE_REPORT_READY="1", QT_LOGGING_RULES="pixmere.timing.debug=true")
        for name_, kind, value in (("Last Directory", "REG_SZ", downloads), ("DirMRU0", "REG_SZ", downloads),
                                   ("Sort Column", "REG_DWORD", "0")):
            subprocess.run([f"{build}/pixmere-reg", "set", key, name_, kind, value], env=env, check=True)
        self.log = open(os.path.join(self.home, "log"), "wb")
        self.out = open(os.path.join(self.home, "out"), "wb")
        self.process = subprocess.Popen([f"{build}/pixmere"], env=env, stdout=self.out, stderr=self.log)
        self.socket_path = f"{self.home}/runtime/ZembrantImagePixmere"
        self.wait_for("list-filled", 1)
        self.link = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.link.connect(self.socket_path)
    def lines(self, event):
        with open(os.path.join(self.home, "log"), "rb") as f:
            return [l.decode(errors="replace") for l in f if l.startswith(b"pixmere.timing: " + event.encode() + b" ")]
    def wait_for(self, event, count, timeout=120):
        end = time.monotonic() + timeout
        while len(self.lines(event)) < count:
            if time.monotonic() > end or self.process.poll() is not None:
                sys.exit(f"viewing.sh: no {count} {event} lines")
            time.sleep(0.005)
    def send(self, line):
        self.link.sendall(line.encode() + b"\n")
    def stop(self):
        with open(f"/proc/{self.process.pid}/status") as f:
            peak = int(re.search(r"VmHWM:\s*(\d+) kB", f.read())[1])
        self.process.terminate()
        self.process.wait(60)
        return peak

def shown(browser):
    rows = []
    for line in browser.lines("shown"):
        m = re.search(r" position=(\d+) prefetched=(\d) wait=([\d.]+) zoom=(\d+)", line)
        rows.append((int(m[1]), m[2] == "1", float(m[3]), int(m[4])))
    return rows

ok = True
picture_kb = 4000 * 3000 * 3 / 1024
limit_kb = 6 * picture_kb + 150 * 1024
peaks = {}

def walk(name, interval):
    b = Browser(name)
    b.send("32774")  # Toggle Image Mode: the first picture, selected by the list build
    b.wait_for("shown", 1)
    time.sleep(1)  # a look at the first picture
    start = time.monotonic()
    for i in range(1, 40):
        time.sleep(max(0, start + i * interval - time.monotonic()))
        b.send("32777")
    time.sleep(2)
    rows = shown(b)
    peaks[name] = b.stop()
    return rows[1:]

parts = os.environ.get("PIXMERE_VIEWING_PARTS", "abc")  # the runs to make; d covers them all
if "a" in parts:
    rows = walk("a", 0.25)
    taken = sum(1 for r in rows if r[1])
    median = statistics.median(r[2] for r in rows)
    print(f"a. Next every 250 ms: {len(rows)} steps painted, {taken} decoded ahead (at least 38 of 39); "
          f"wait median {median:.1f} ms (at most 5), max {max(r[2] for r in rows):.1f}; zoom {rows[-1][3]}%")
    ok = ok and len(rows) == 39 and taken >= 38 and median <= 5

if "b" in parts:
    rows = walk("b", 0.04)
    positions = {r[0] for r in rows}
    taken = sum(1 for r in rows if r[1])
    median = statistics.median(r[2] for r in rows)
    print(f"b. Next every 40 ms: {len(positions)} of 39 steps painted (at least 36), {taken} decoded ahead "
          f"(at least 30); wait median {median:.1f} ms (at most 20), max {max(r[2] for r in rows):.1f}")
    ok = ok and len(positions) >= 36 and taken >= 30 and median <= 20

# c. End from the first picture, side by side with djpeg -scale 1/4 of the last file.
last = os.path.join(downloads, "photo-039.jpg")
ratios = []
for run in range(5 if "c" in parts else 0):
    b = Browser(f"c{run}")
    b.send("32774")
    b.wait_for("shown", 1)
    time.sleep(1)
    timed = []
    for _ in range(3):
        t0 = time.monotonic()
        subprocess.run(["djpeg", "-scale", "1/4", "-outfile", "/dev/null", last], check=True)
        timed.append((time.monotonic() - t0) * 1000)
    djpeg_ms = statistics.median(timed)
    raised_before = open(os.path.join(b.home, "out"), "rb").read().count(b"raise")
    b.send("32779")
    b.send("raise")
    b.wait_for("shown", 2)
    out = open(os.path.join(b.home, "out"), "rb").read()
    end = shown(b)[-1]
    # The raise was answered while the picture decoded: its line is there once it is painted,
    # and came before the paint (the browser writes "raise" at once, "shown" after the decode).
    answered = out.count(b"raise") > raised_before
    peaks[f"c{run}"] = b.stop()
    ratios.append((end[2] / djpeg_ms, end[2], djpeg_ms, end[0], end[1], answered))
if ratios:
    ratio = statistics.median(r[0] for r in ratios)
    print("c. End from the first: " + ", ".join(f"{r[1]:.1f} ms against djpeg {r[2]:.1f} ms" for r in ratios))
    print(f"   median ratio {ratio:.2f} (at most 1.1); position {ratios[0][3]}, decoded ahead {int(ratios[0][4])}; "
          f"raise answered meanwhile: {all(r[5] for r in ratios)}")
    ok = ok and ratio <= 1.1 and all(r[3] == 39 and not r[4] and r[5] for r in ratios)

for name, peak in peaks.items():
    good = peak <= limit_kb
    ok = ok and good
print("d. peak memory: " + ", ".join(f"{n} {p / 1024:.0f} MB" for n, p in peaks.items()) +
      f" (at most {limit_kb / 1024:.0f} MB: 6 pictures + 150 MB)")
sys.exit(0 if ok else 1)
PY
