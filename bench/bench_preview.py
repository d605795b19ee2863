#!/usr/bin/python3
"""The preview beside the source, as a user sees it on the X server: how long a typed key takes to
show in the page beside the editor, and how long a caret move takes to move the outline there.

    bench_preview.py [--sizes 10k,1m] [--keys 20] [--moves 20] [--quillora [NAME=]PATH[,[NAME=]PATH...]]
                     [--every MS] [--perf DIR]

For each page size and each program named (several: one run, side by side, e.g. an older build
beside a newer one, each in its turn on the same X server), Quillora is started on its own Xvfb
(1280x1024x24) with a generated page, in a fresh process with fresh settings (the environment of
bench_key_to_screen.py), and 并排预览 is turned on with F12. The page begins with a paragraph in
large letters on a line of its own, then about the given size in GB18030 bytes of the mix of
bench_key_to_screen.py, then a run of short paragraphs, one a line.

- Key to preview pixels: the caret goes to the empty line inside the large paragraph; each key
  ('a'..'z' over and over, each followed by BackSpace) is timed from sending it (XTest) until the
  page's part of the window (the right 40%, the preview) first shows another image: the page with
  the key in it, reloaded or patched. Keys are sent every --every ms (300) from one to the next,
  or as soon as the one before has shown when it took longer. This includes writing browse.htm,
  the work of the web engine on the page (software rendering) and its paint. Beside the times:
  the CPU time of the program's whole process tree from the first key until the last one has
  shown, per key, and the tree's resident memory after the keys.
- Caret move to outline: the caret goes to the first of the short paragraphs; each Down arrow
  moves it to the next one, and is timed until the preview's image changes (the outline has moved
  to the next paragraph; the short paragraphs are where the page is scrolled to by then).

With --perf DIR, `perf record -g` samples each process of the tree while the keys are typed, into
DIR/NAME-SIZE-KIND-PID.data (for `perf report -i`).

A key that has not shown within --timeout seconds (5) counts as missed (then the next key is sent);
exits with 1 when a caret move never showed, or a program did not start.
"""
import argparse, os, shutil, subprocess, sys, tempfile, time
from Xlib import X, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_key_to_screen as k  # noqa: E402

HEAD = '<html><body>\r\n<p style="font-size:48px; margin:0">\r\n\r\n</p>\r\n'
LINES = 60


def kind(pid):
    """The program, or the web engine helper's --type."""
    try:
        with open('/proc/%d/cmdline' % pid, 'rb') as f:
            args = f.read().split(b'\0')
    except OSError:
        return str(pid)
    args = b' '.join(args).split()  # (the engine's helpers rewrite their command line as one string)
    for a in args:
        if a.startswith(b'--type='):
            return a[7:].decode()
    return os.path.basename(args[0].decode(errors='replace')) if args else str(pid)


def page(size):
    filler = k.page(size).decode('gb18030')
    tail = ''.join('<p>第 %d 段 paragraph %d</p>\r\n' % (i, i) for i in range(LINES))
    return (HEAD + filler + tail + '</body></html>\r\n').encode('gb18030')


def measure(name, program, size_name, data, args, d, display_name, work):
    root = d.screen().root
    keys = k.Keyboard(d)
    run = tempfile.mkdtemp(prefix='preview-%s-' % size_name, dir=work)
    file = os.path.join(run, 'work', 'page.htm')
    os.makedirs(os.path.dirname(file))
    with open(file, 'wb') as f:
        f.write(data)
    token = '%d-%s' % (os.getpid(), os.path.basename(run))
    env = k.environment(run, display_name, token)
    log = open(os.path.join(run, 'output.txt'), 'wb')
    xtest.fake_input(d, X.MotionNotify, x=1279, y=1023)
    d.sync()
    proc = subprocess.Popen([program, file], cwd=os.path.dirname(file), env=env, stdin=subprocess.DEVNULL,
                            stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    tree = k.Tree(proc.pid, token)
    try:
        window = {}

        def window_rect():
            if proc.poll() is not None:
                raise k.Failure('quillora exited with %s' % proc.returncode)
            found = k.find_window(root, 'Quillora')
            if not found:
                return None
            window['w'], window['rect'] = found[0], k.clip(found[3:7])
            return window['rect']

        if k.settle(root, window_rect, tree, k.OPEN_TIMEOUT) is None or 'w' not in window:
            raise k.Failure('the window did not open and settle')
        win, rect = window['w'], window['rect']
        k.focus_text(d, win, rect)
        keys.tap('F12')
        if k.settle(root, lambda: rect, tree, 120) is None:
            raise k.Failure('the window did not settle after F12')
        # The preview: the right part of the window, above the status bar.
        view = k.clip((rect[0] + int(rect[2] * 0.62), rect[1] + 120, int(rect[2] * 0.36), rect[3] - 180))

        # The caret to the empty line in the large paragraph (the third line).
        keys.tap('Home', 'Control_L')
        keys.tap('Down')
        keys.tap('Down')
        k.settle(root, lambda: rect, tree, 60)
        every = args.every / 1000

        def timed(key):
            """From sending key until the preview first shows another image; then the rest of the
            key's period."""
            before = k.grab(root, view)
            t0 = time.perf_counter()
            keys.tap(key)
            t1 = k.wait_for(root, view, lambda img: img != before, args.timeout)
            if t1 is None:  # counted as a miss; the next key may show both
                return float('inf')
            time.sleep(max(0.0, t0 + every - time.perf_counter()))
            return t1 - t0

        typed, erased = [], []
        pids = k.tree_pids(proc.pid, token)
        ticks0 = {p: (k.proc_stat(p) or (0, 0))[1] for p in pids}
        recorders = []
        if args.perf:
            os.makedirs(args.perf, exist_ok=True)
            for p in pids:
                out = os.path.join(args.perf, '%s-%s-%s-%d.data' % (name, size_name, kind(p), p))
                recorders.append(subprocess.Popen(['perf', 'record', '-q', '-g', '-F', '499', '-p', str(p), '-o', out],
                                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            time.sleep(0.5)
        for i in range(args.keys):
            typed.append(timed(chr(ord('a') + i % 26)))
            erased.append(timed('BackSpace'))
        for r in recorders:
            r.send_signal(2)
            r.wait()
        per_key = 1000 / os.sysconf('SC_CLK_TCK') / (len(typed) + len(erased))
        spent = {p: ((k.proc_stat(p) or (0, 0))[1] - ticks0.get(p, 0)) * per_key for p in k.tree_pids(proc.pid, token)}
        cpu = sum(spent.values())
        print('  CPU per key by process: %s' % ', '.join('%s %.1f ms' % (kind(p), ms) for p, ms in
                                                          sorted(spent.items(), key=lambda x: -x[1]) if ms),
              file=sys.stderr, flush=True)
        memory, procs = k.memory_kb(k.tree_pids(proc.pid, token))
        rss = memory.get('VmRSS', 0) / 1024

        # The caret to the first short paragraph, then down from one to the next.
        keys.tap('End', 'Control_L')
        for _ in range(LINES + 1):
            keys.tap('Up')
        k.settle(root, lambda: rect, tree, 60)
        moves = []
        for i in range(args.moves):
            before = k.grab(root, view)
            t0 = time.perf_counter()
            keys.tap('Down')
            t1 = k.wait_for(root, view, lambda img: img != before, args.timeout)
            if t1 is None:
                raise k.Failure('caret move %d never moved the outline within %g s' % (i + 1, args.timeout))
            moves.append(t1 - t0)
            time.sleep(0.3)
        return dict(size=size_name, bytes=len(data), key50=k.pct(typed, 50), key90=k.pct(typed, 90),
                    bs50=k.pct(erased, 50), bs90=k.pct(erased, 90), move50=k.pct(moves, 50),
                    move90=k.pct(moves, 90), keys=len(typed) + len(erased), moves=len(moves), cpu=cpu, rss=rss,
                    procs=procs, missed=sum(t == float('inf') for t in typed + erased))
    finally:
        k.stop(proc, token)
        log.close()
        shutil.rmtree(run, ignore_errors=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--sizes', default='10k,1m')
    parser.add_argument('--keys', type=int, default=20)
    parser.add_argument('--moves', type=int, default=20)
    parser.add_argument('--every', type=float, default=300, help='ms from one key to the next')
    parser.add_argument('--perf', help='a folder for perf samples of each process while typing')
    parser.add_argument('--timeout', type=float, default=5.0, help='seconds a key or move may take to show')
    parser.add_argument('--quillora', default=os.path.join(here, '..', 'build-rel', 'src', 'app', 'quillora'),
                        help='the programs, comma-separated, each as NAME=PATH or PATH')
    args = parser.parse_args()
    programs = []
    for item in args.quillora.split(','):
        name, _, path = item.rpartition('=')
        path = os.path.abspath(path)
        if not os.access(path, os.X_OK):
            parser.error('no program at %s' % path)
        programs.append((name or 'quillora', path))
    work = tempfile.mkdtemp(prefix='bench-preview-')
    xvfb, display_name = k.start_xvfb()
    rows, failed = [], False
    try:
        d = display.Display(display_name)
        for size_name in args.sizes.split(','):
            data = page(k.parse_size(size_name))
            for name, program in programs:
                try:
                    r = measure(name, program, size_name, data, args, d, display_name, work)
                except k.Failure as e:
                    failed = True
                    print('%s %s: FAILED: %s' % (name, size_name, e), flush=True)
                    continue
                r['name'] = name
                rows.append(r)
                print('%(name)s %(size)s: key→preview p50 %(key50).0f ms p90 %(key90).0f ms, BackSpace p50 '
                      '%(bs50).0f ms, %(missed)d of %(keys)d keys not shown within the timeout, CPU %(cpu).1f ms/key, '
                      'RSS %(rss).0f MB (%(procs)d processes), caret move→outline p50 %(move50).0f ms p90 '
                      '%(move90).0f ms' % r, flush=True)
        print()
        print('| program | page | key→preview p50 | p90 | BackSpace→preview p50 | p90 | keys not shown in %g s '
              '| CPU per key (tree) | tree RSS | caret move→outline p50 | p90 |' % args.timeout)
        print('|---|---|---|---|---|---|---|---|---|---|---|')
        for r in rows:
            print('| %(name)s | %(size)s (%(bytes)d bytes) | %(key50).0f ms | %(key90).0f ms | %(bs50).0f ms '
                  '| %(bs90).0f ms | %(missed)d of %(keys)d | %(cpu).1f ms | %(rss).0f MB | %(move50).0f ms '
                  '| %(move90).0f ms |' % r)
    finally:
        os.killpg(xvfb.pid, 15)
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed or not rows else 0


if __name__ == '__main__':
    sys.exit(main())
