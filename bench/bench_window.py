#!/usr/bin/python3
"""Start-up as a user sees it: starts the real executable N times (fresh processes) on its own
Xvfb and watches the X server. For each start: when the top-level window titled "Quillora" is
first mapped, how many times such a window is mapped, when the screen's pixels stop changing, and
the resident memory of the whole process tree 3 s after start. Prints each run and the medians.

    bench_window.py PROGRAM [--runs 7]
"""
import hashlib, os, statistics, subprocess, sys, tempfile, time
from Xlib import X, display

program = os.path.abspath(sys.argv[1])
runs = int(sys.argv[sys.argv.index('--runs') + 1]) if '--runs' in sys.argv else 7
num = 120 + os.getpid() % 50
xvfb = subprocess.Popen(['Xvfb', ':%d' % num, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def tree_rss_kb(pid):
    """Resident memory of pid and all its descendants."""
    children = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open('/proc/%s/stat' % entry) as f:
                    ppid = int(f.read().rsplit(')', 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except OSError:
                pass
    total, todo, count = 0, [pid], 0
    while todo:
        p = todo.pop()
        todo += children.get(p, [])
        try:
            with open('/proc/%d/status' % p) as f:
                for line in f:
                    if line.startswith('VmRSS:'):
                        total += int(line.split()[1])
                        count += 1
        except OSError:
            pass
    return total, count


def title(d, w):
    try:
        net = w.get_full_property(d.intern_atom('_NET_WM_NAME'), d.intern_atom('UTF8_STRING'))
        if net is not None:
            return net.value.decode('utf-8', 'replace')
        return w.get_wm_name()
    except Exception:
        return None


try:
    d = None
    end = time.time() + 10
    while d is None and time.time() < end:
        try:
            d = display.Display(':%d' % num)
        except Exception:
            time.sleep(0.1)
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    results = []
    for run in range(runs):
        work, state = tempfile.mkdtemp(), tempfile.mkdtemp()
        env = dict(os.environ, DISPLAY=':%d' % num, XDG_STATE_HOME=state)
        env.pop('QT_QPA_PLATFORM', None)
        while d.pending_events():
            d.next_event()
        start = time.monotonic()
        proc = subprocess.Popen([program], cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        first_map, maps = None, 0
        last_hash, last_change = None, start
        while time.monotonic() - start < 3.0:
            while d.pending_events():
                ev = d.next_event()
                if ev.type == X.MapNotify and title(d, ev.window) == 'Quillora':
                    maps += 1
                    if first_map is None:
                        first_map = time.monotonic() - start
            img = root.get_image(0, 0, 1280, 1024, X.ZPixmap, 0xffffffff).data
            h = hashlib.md5(img).digest()
            if h != last_hash:
                last_hash, last_change = h, time.monotonic()
            time.sleep(0.01)
        rss, procs = tree_rss_kb(proc.pid)
        proc.terminate()
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        settled = last_change - start
        results.append((first_map or float('nan'), maps, settled, rss / 1024, procs))
        print("run %d: mapped at %.0f ms, %d map(s), pixels settled at %.0f ms, %.0f MB in %d processes"
              % (run + 1, (first_map or float('nan')) * 1000, maps, settled * 1000, rss / 1024, procs))
        time.sleep(0.5)
    print("median: mapped %.0f ms, maps %s, settled %.0f ms, memory %.0f MB"
          % (statistics.median(r[0] for r in results) * 1000, [r[1] for r in results],
             statistics.median(r[2] for r in results) * 1000, statistics.median(r[3] for r in results)))
finally:
    xvfb.terminate()
