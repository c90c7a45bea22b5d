#!/usr/bin/env python3
"""Delete of many selected pictures to the Trash, and their Undo, against `gio trash` of the same
files (`mv` into the trash folder when gio is missing), with the window's answer to a socket
"raise" timed throughout.

    bench/trash.py [BUILD_DIR] [COUNT] [RUNS]     (default build, 10000 pictures, 3 runs)

Each run starts the browser in a private home over COUNT empty pictures, sends Select All (32804),
Delete (32781, the question switched off) and Undo (32850) through pixmere-link, and reads the
trashed and undone timing lines; meanwhile a prober sends "raise" every 50 ms and times the
browser's answer (the "raise" line PIXMERE_REPORT_READY makes it print). Passes when the median
Delete and Undo are each within 2 times the median gio trash, and every raise is answered within
100 ms. Runs on the offscreen platform unless PIXMERE_BENCH_PLATFORM names another.
"""
import os, queue, shutil, statistics, subprocess, sys, tempfile, threading, time

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "build"))
count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
for program in ("pixmere", "pixmere-link", "pixmere-reg"):
    if not os.access(os.path.join(build, program), os.X_OK):
        sys.exit(f"trash.py: build the target {program} first")
gio = shutil.which("gio")
KEY = r"Software\Zembrant\Image Pixmere\General"


def private_home(work):
    shutil.rmtree(work, ignore_errors=True)
    env = dict(os.environ)
    for name in ("home", "program", "config", "data", "runtime", "state", "downloads"):
        os.makedirs(os.path.join(work, name))
    os.chmod(os.path.join(work, "runtime"), 0o700)
    env.update(HOME=f"{work}/home", PIXMERE_HOME=f"{work}/program/", XDG_CONFIG_HOME=f"{work}/config",
               XDG_DATA_HOME=f"{work}/data", XDG_RUNTIME_DIR=f"{work}/runtime", XDG_STATE_HOME=f"{work}/state",
               QT_QPA_PLATFORM=os.environ.get("PIXMERE_BENCH_PLATFORM", "offscreen"))
    downloads = f"{work}/downloads"
    for i in range(count):
        open(os.path.join(downloads, "p%06d.jpg" % i), "wb").close()
    return env, downloads


def baseline(work):
    """Milliseconds gio trash (or mv into the trash folder) takes for the same files."""
    env, downloads = private_home(work)
    paths = sorted(os.path.join(downloads, name) for name in os.listdir(downloads))
    start = time.monotonic()
    if gio:
        subprocess.run([gio, "trash", *paths], env=env, check=True)
    else:
        files = f"{work}/data/Trash/files"
        os.makedirs(files)
        subprocess.run(["mv", "-t", files, *paths], check=True)
    ms = (time.monotonic() - start) * 1000
    left = len(os.listdir(downloads))
    if left:
        sys.exit(f"trash.py: gio trash left {left} files")
    return ms


def browser_run(work):
    env, downloads = private_home(work)
    reg = os.path.join(build, "pixmere-reg")
    for name, kind, data in (("Last Directory", "REG_SZ", downloads), ("DirMRU0", "REG_SZ", downloads),
                             ("Ask Before Delete", "REG_DWORD", "0")):
        subprocess.run([reg, "set", KEY, name, kind, data], env=env, check=True)
    env.update(QT_LOGGING_RULES="pixmere.timing.debug=true", PIXMERE_REPORT_READY="1")
    browser = subprocess.Popen([os.path.join(build, "pixmere")], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    timing = queue.Queue()
    raised = queue.Queue()

    def read_stderr():
        for line in browser.stderr:
            timing.put(line.strip().removeprefix("pixmere.timing: "))

    def read_stdout():
        for line in browser.stdout:
            if line.strip() == "raise":
                raised.put(time.monotonic())

    threading.Thread(target=read_stderr, daemon=True).start()
    threading.Thread(target=read_stdout, daemon=True).start()

    def wait_line(prefix, timeout=120):
        until = time.monotonic() + timeout
        while time.monotonic() < until:
            try:
                line = timing.get(timeout=0.5)
            except queue.Empty:
                continue
            if line.startswith(prefix):
                return line
        browser.kill()
        sys.exit(f"trash.py: no line '{prefix}'")

    def field(line, name):
        return [f.split("=", 1)[1] for f in line.split() if f.startswith(name + "=")][0]

    link = os.path.join(build, "pixmere-link")
    line = wait_line("list-filled")
    while field(line, "files") != str(count):
        line = wait_line("list-filled")

    latencies = []
    probing = threading.Event()
    probing.set()

    def probe():
        while probing.is_set():
            sent = time.monotonic()
            subprocess.run([link, "raise"], env=env, check=False)
            try:
                latencies.append((raised.get(timeout=2) - sent) * 1000)
            except queue.Empty:
                latencies.append(2000.0)
            time.sleep(0.05)

    prober = threading.Thread(target=probe)
    prober.start()
    time.sleep(0.3)
    subprocess.run([link, "32804"], env=env, check=True)
    sent = time.time() * 1000
    subprocess.run([link, "32781"], env=env, check=True)
    trashed = wait_line("trashed")
    delete_ms = float(field(trashed, "at")) - sent
    in_trash = len(os.listdir(f"{work}/data/Trash/files"))
    time.sleep(0.3)
    sent = time.time() * 1000
    subprocess.run([link, "32850"], env=env, check=True)
    undone = wait_line("undone")
    undo_ms = float(field(undone, "at")) - sent
    time.sleep(0.3)
    probing.clear()
    prober.join()
    back = len(os.listdir(downloads))
    browser.terminate()
    browser.wait(timeout=60)
    if field(trashed, "files") != str(count) or in_trash != count:
        sys.exit(f"trash.py: not every picture went to the Trash: {trashed}, {in_trash} there")
    if field(undone, "files") != str(count) or back != count:
        sys.exit(f"trash.py: not every picture came back: {undone}, {back} there")
    return delete_ms, undo_ms, latencies


work = tempfile.mkdtemp(prefix="pixmere-trash-bench.")
try:
    gio_ms, delete_ms, undo_ms, latencies = [], [], [], []
    for _ in range(runs):
        gio_ms.append(baseline(f"{work}/run"))
        d, u, l = browser_run(f"{work}/run")
        delete_ms.append(d)
        undo_ms.append(u)
        latencies += l
finally:
    shutil.rmtree(work, ignore_errors=True)

tool = "gio trash" if gio else "mv into the trash folder"
base = statistics.median(gio_ms)
fmt = lambda xs: ", ".join(f"{x:.0f}" for x in xs)
print(f"{count} pictures, {runs} runs")
print(f"  {tool:24}: median {base:7.0f} ms (runs: {fmt(gio_ms)})")
print(f"  Delete to the Trash     : median {statistics.median(delete_ms):7.0f} ms (runs: {fmt(delete_ms)})"
      f"  = {statistics.median(delete_ms) / base:.2f} x")
print(f"  Undo                    : median {statistics.median(undo_ms):7.0f} ms (runs: {fmt(undo_ms)})"
      f"  = {statistics.median(undo_ms) / base:.2f} x")
print(f"  raise answered          : {len(latencies)} probes, median {statistics.median(latencies):.1f} ms, "
      f"max {max(latencies):.1f} ms")
ok = (statistics.median(delete_ms) <= 2 * base and statistics.median(undo_ms) <= 2 * base
      and max(latencies) <= 100)
print("within 2 x and every raise within 100 ms:", "yes" if ok else "NO")
sys.exit(0 if ok else 1)
