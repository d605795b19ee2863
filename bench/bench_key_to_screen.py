#!/usr/bin/python3
"""Key to screen as a user sees it: starts each editor on its own Xvfb (1280x1024x24), opens a
generated page in it, types real keys through the XTest extension and watches the X server for
the typed character's pixels. Quillora (also as quillora-beside: F12 turns on the preview beside
the source right after the page has opened, so every key also reloads the page there; only the
editor's part of the window is watched) and, for comparison, Geany and Bluefish, in one run so the
figures compare.

    bench_key_to_screen.py [--editors quillora,quillora-beside,geany,bluefish] [--sizes 10k,1m,10m] [--keys 40]
                           (a size such as 5m-line: that page on one line, typed at its end)
                           [--quillora PATH | --quillora LABEL=PATH,LABEL=PATH...] [--pause MS] [--timeout S] [--tail S] [--at end|start]

Several builds of Quillora (--quillora old=PATH,new=PATH) are each measured as quillora and
quillora-beside, their rows labelled, in the same run.

For each editor and page size, in a fresh process with fresh settings, its window at the size the
editor chooses (there is no window manager):

- The page: markup runs and Chinese text runs with CR LF line ends, generated deterministically
  (the mix of BenchPage.h, though not its bytes: Python's random with a fixed seed), about the
  given size in GB18030 bytes (k = 1024), ending with a line end. Every editor is given that
  GB18030 file: Geany with pref_editor_default_open_encoding=GB18030 in its configuration,
  Bluefish with newfile_default_encoding: GB18030 in its rcfile (without them both take the bytes
  for ISO-8859-1, without asking).
- Opened in: from starting the process until the pixels of its window settle, that is, the window
  has shown at most two different images (a blinking caret) and the process tree has used less
  than 10% of a core for 1.5 s; the time is when the first of those images appeared (sampled
  every 50 ms).
- Focus: XSetInputFocus on the window, then a click into its middle (the text area of each of
  these editors); the pointer then goes to the corner of the screen, and Ctrl+End puts the caret
  at the end of the page, at the start of its empty last line (--at start: Ctrl+Home, Enter and
  Up, an empty first line, where every key changes what comes after it: the whole page).
- The glyph cell: the window is watched for 1.2 s (pixels that change on their own, such as a
  blinking caret, are left out), then 'm' is typed, watched and erased, and 'i' likewise. The
  cell is the bounding box of the pixels that differ between the 'm' and the 'i' (a status bar
  or a "modified" mark, the same for both, is not part of it), and the images of that small
  rectangle seen while the line is empty are its blink states.
- Key to screen, for N letters ('a'..'z' over and over), each typed into that same cell and then
  erased with BackSpace: from sending the key press and release (xtest.fake_input, then
  display.sync()) until the rectangle, polled with XGetImage as fast as the server answers,
  shows an image that is not one of the empty line's states. The BackSpace is timed the same
  way, until the rectangle is back in one of those states. Between keys the editor is left alone
  for --pause ms (150) so that each key meets a quiet editor. p50 and p90 are of the letters; the
  BackSpace figures are printed beside them. The polling keeps one core busy (this script and
  Xvfb) while a key is on its way.
- CPU per key: utime + stime of the editor's process tree (the process, its descendants, and any
  process that inherited this run's marker in its environment), from before the first letter
  until --tail s (0.3) after the last BackSpace, divided by the keystrokes (letters and BackSpaces).
  The work a key leaves for later (the preview's file brought up to date once typing stops, the
  page's walk when the caret rests) is counted with a longer tail: CPU per key at 10 MB with the
  page hidden, keys 250 ms apart, until 2 s after the last, is
  `--editors quillora --sizes 10m --pause 250 --tail 2`.
- Memory: the sum of VmRSS over that process tree after the typing (its parts, RssAnon, RssFile
  and RssShmem, go to stderr with the window's geometry and the glyph cell).

Each editor runs with HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME, XDG_CACHE_HOME and
XDG_RUNTIME_DIR in a temporary folder (gtk-cursor-blink = false in GTK's settings.ini there), no
session bus and no accessibility bridge, and is killed with its process group afterwards. Before
the first GTK editor, one is started once without a file so that GDK_VISUALS is on the root
window, as in a desktop session (see warm_up_gtk). Exits with 1 when a key never reached the
screen within --timeout seconds (2) or an editor could not be measured.
"""
import argparse, hashlib, os, random, shutil, signal, subprocess, sys, tempfile, time
from Xlib import X, XK, display
from Xlib.ext import xtest

MARKER = 'QUILLORA_KEY_BENCH'
QUIET = 1.5          # seconds without new pixels and with an idle process tree: settled
CALIBRATE = 1.2      # seconds a state is watched for its blinking pixels
OPEN_TIMEOUT = 240   # seconds for an editor to open a page and settle


class Failure(Exception):
    pass


# ---------------------------------------------------------------- the page

MARKUP = ['<p class="text">', '</p>\r\n', '<div align="center">', '</div>\r\n',
          '<a href="news/2003/index.htm" target="_blank">', '</a>', '<br>\r\n', '&nbsp;&nbsp;',
          '<td width="120" bgcolor="#EBECFA">', '</td>\r\n', '<font face="宋体" size="2">', '</font>',
          '<img src="images/logo.gif" width="88" height="31" border="0">']
PUNCTUATION = '，。、；：？！“”（）《》'


def page(size, one_line=False):
    """About size bytes of GB18030: 60% markup runs, 40% runs of 4..39 Chinese characters (one in
    ten a punctuation mark), ending with CR LF; on one line (a minified page), without any line
    end, so that Ctrl+End puts the caret at the end of that line."""
    rng = random.Random(2003)
    pieces, length = [], 0
    while length < size:
        if rng.randrange(100) >= 40:
            piece = MARKUP[rng.randrange(len(MARKUP))]
        else:
            piece = ''.join(PUNCTUATION[rng.randrange(len(PUNCTUATION))] if rng.randrange(10) == 0
                            else chr(0x4E00 + rng.randrange(0x9FA6 - 0x4E00))
                            for _ in range(rng.randrange(4, 40)))
        pieces.append(piece)
        length += len(piece.encode('gb18030'))
    text = ''.join(pieces)
    if one_line:
        return text.replace('\r\n', '').encode('gb18030')
    if not text.endswith('\r\n'):
        text += '\r\n'
    return text.encode('gb18030')


def parse_size(s):
    s = s[:-len('-line')] if s.endswith('-line') else s
    units = {'k': 1024, 'm': 1024 * 1024}
    return int(float(s[:-1]) * units[s[-1].lower()]) if s[-1].lower() in units else int(s)


# ---------------------------------------------------------------- processes

def proc_stat(pid):
    """(ppid, utime + stime in ticks) of pid, or None when it is gone."""
    try:
        with open('/proc/%d/stat' % pid) as f:
            fields = f.read().rsplit(')', 1)[1].split()
        return int(fields[1]), int(fields[11]) + int(fields[12])
    except (OSError, IndexError, ValueError):
        return None


def marked_pids(token):
    """Processes whose environment carries this run's marker."""
    needle = ('%s=%s' % (MARKER, token)).encode()
    found = []
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open('/proc/%s/environ' % entry, 'rb') as f:
                    if needle in f.read().split(b'\0'):
                        found.append(int(entry))
            except OSError:
                pass
    return found


def tree_pids(pid, token):
    """pid, all its descendants, and every process that inherited the run's marker."""
    children = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            st = proc_stat(int(entry))
            if st:
                children.setdefault(st[0], []).append(int(entry))
    pids, todo = set(), [pid]
    while todo:
        p = todo.pop()
        if p not in pids:
            pids.add(p)
            todo += children.get(p, [])
    pids.update(marked_pids(token))
    return {p for p in pids if proc_stat(p)}


def cpu_ticks(pids):
    return sum(st[1] for st in map(proc_stat, pids) if st)


def memory_kb(pids):
    """Sums of VmRSS and of its parts (RssAnon, RssFile, RssShmem) over pids, and how many
    processes had them."""
    total, count = {}, 0
    for p in pids:
        try:
            with open('/proc/%d/status' % p) as f:
                fields = dict(line.split(':', 1) for line in f if line.startswith(('VmRSS:', 'Rss')))
        except OSError:
            continue
        if 'VmRSS' in fields:
            count += 1
            for key, value in fields.items():
                total[key] = total.get(key, 0) + int(value.split()[0])
    return total, count


class Tree:
    """The editor's processes, looked up again at most twice a second."""

    def __init__(self, pid, token):
        self.pid, self.token, self.pids, self.when = pid, token, set(), 0.0

    def current(self):
        if time.monotonic() - self.when > 0.5:
            self.pids, self.when = tree_pids(self.pid, self.token), time.monotonic()
        return self.pids

    def ticks(self):
        return cpu_ticks(self.current())


# ---------------------------------------------------------------- the X server

def title(w):
    try:
        net = w.get_full_property(w.display.intern_atom('_NET_WM_NAME'), w.display.intern_atom('UTF8_STRING'))
        if net is not None:
            return net.value.decode('utf-8', 'replace')
        return w.get_wm_name() or ''
    except Exception:
        return ''


def top_windows(root):
    """(window, title, class, x, y, width, height) of the viewable top-level windows."""
    out = []
    for w in root.query_tree().children:
        try:
            if w.get_attributes().map_state != X.IsViewable:
                continue
            g = w.get_geometry()
            cls = ' '.join(w.get_wm_class() or ())
            out.append((w, title(w), cls, g.x, g.y, g.width, g.height))
        except Exception:
            pass
    return out


def find_window(root, name):
    """The largest viewable top-level window whose title or class contains name."""
    found = [t for t in top_windows(root) if name.lower() in (t[1] + ' ' + t[2]).lower() and t[5] > 100]
    return max(found, key=lambda t: t[5] * t[6]) if found else None


def grab(root, rect):
    x, y, w, h = rect
    return root.get_image(x, y, w, h, X.ZPixmap, 0xffffffff).data


def clip(rect):
    x, y, w, h = rect
    x0, y0 = max(0, x), max(0, y)
    return (x0, y0, max(1, min(1280, x + w) - x0), max(1, min(1024, y + h) - y0))


def changed_pixels(a, b, width):
    """(x, y) of the pixels that differ between two ZPixmap images of the same rectangle."""
    stride, out = width * 4, set()
    for y in range(len(a) // stride):
        ra, rb = a[y * stride:(y + 1) * stride], b[y * stride:(y + 1) * stride]
        if ra != rb:
            out.update((x, y) for x in range(width) if ra[4 * x:4 * x + 3] != rb[4 * x:4 * x + 3])
    return out


def clusters(pixels, gap=5):
    """The pixels in groups whose members lie within gap of each other."""
    left, groups = set(pixels), []
    while left:
        todo, group = [left.pop()], []
        while todo:
            x, y = todo.pop()
            group.append((x, y))
            for dx in range(-gap, gap + 1):
                for dy in range(-gap, gap + 1):
                    if (x + dx, y + dy) in left:
                        left.remove((x + dx, y + dy))
                        todo.append((x + dx, y + dy))
        groups.append(group)
    return sorted(groups, key=len, reverse=True)


class Keyboard:
    def __init__(self, d):
        self.d = d

    def code(self, name):
        code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        if not code:
            raise Failure('no key code for %s' % name)
        return code

    def tap(self, name, modifier=None):
        code, mod = self.code(name), modifier and self.code(modifier)
        if mod:
            xtest.fake_input(self.d, X.KeyPress, mod)
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        if mod:
            xtest.fake_input(self.d, X.KeyRelease, mod)
        self.d.sync()


def focus_text(d, win, rect):
    """Keyboard focus to an editor's text: a click into the middle of its window (the text area of
    each of the editors measured), then the pointer out of the way."""
    win.set_input_focus(X.RevertToParent, X.CurrentTime)
    xtest.fake_input(d, X.MotionNotify, x=rect[0] + rect[2] // 2, y=rect[1] + rect[3] // 2)
    xtest.fake_input(d, X.ButtonPress, 1)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()
    time.sleep(0.3)
    xtest.fake_input(d, X.MotionNotify, x=1279, y=1023)
    d.sync()
    time.sleep(0.3)


def settle(root, rect_of, tree, timeout, since=None):
    """Waits until the rectangle rect_of() shows at most two images (blink) and the tree uses
    under 10% of a core, for QUIET seconds. Returns when the first of those images appeared, or
    None after timeout."""
    since = time.monotonic() if since is None else since
    end = since + timeout
    seen, ticks = [], []  # (time, hash), (time, cpu ticks)
    hz = os.sysconf('SC_CLK_TCK')
    while time.monotonic() < end:
        rect = rect_of()
        now = time.monotonic()
        if rect is not None:
            h = hashlib.md5(repr(rect).encode() + grab(root, rect)).digest()
            seen.append((now, h))
            ticks.append((now, tree.ticks()))
            recent = {h for t, h in seen if t >= now - QUIET}
            old = [c for t, c in ticks if t <= now - QUIET]
            if len(recent) <= 2 and old and now - seen[0][0] >= QUIET \
                    and (ticks[-1][1] - old[-1]) / hz < 0.1 * QUIET:
                first = len(seen) - 1
                while first > 0 and seen[first - 1][1] in recent:
                    first -= 1
                return seen[first][0]
        time.sleep(0.05)
    return None


def watch(root, rect, seconds, interval=0.02):
    """The distinct images of rect over the given time, in the order first seen."""
    images, end = [], time.monotonic() + seconds
    while time.monotonic() < end:
        img = grab(root, rect)
        if img not in images:
            images.append(img)
        time.sleep(interval)
    return images


def wait_for(root, rect, done, timeout):
    """Polls rect as fast as the server answers until done(image); the time when it was seen,
    or None."""
    end = time.perf_counter() + timeout
    while True:
        img = grab(root, rect)
        now = time.perf_counter()
        if done(img):
            return now
        if now > end:
            return None


# ---------------------------------------------------------------- editors

def editor_command(editor, args, run, file):
    """The command line for an editor, after writing its fresh settings into the run's folders."""
    if editor in ('quillora', 'quillora-beside'):
        return [args.quillora, file]
    if editor == 'geany':
        conf = os.path.join(run, 'geany')
        os.makedirs(conf)
        with open(os.path.join(conf, 'geany.conf'), 'w') as f:
            f.write('[geany]\npref_editor_default_open_encoding=GB18030\n')
        return ['geany', '--new-instance', '--no-session', '--no-plugins', '--config=' + conf, file]
    if editor == 'bluefish':
        conf = os.path.join(run, 'home', '.bluefish')
        os.makedirs(conf)
        with open(os.path.join(conf, 'rcfile-2.0'), 'w') as f:
            f.write('newfile_default_encoding: GB18030\n')
        return ['bluefish', file]
    raise Failure('unknown editor %s' % editor)


WINDOW_NAME = {'quillora': 'Quillora', 'quillora-beside': 'Quillora', 'geany': 'Geany', 'bluefish': 'Bluefish'}


def environment(run, display_name, token):
    dirs = {k: os.path.join(run, v) for k, v in
            (('HOME', 'home'), ('XDG_CONFIG_HOME', 'config'), ('XDG_DATA_HOME', 'data'),
             ('XDG_STATE_HOME', 'state'), ('XDG_CACHE_HOME', 'cache'), ('XDG_RUNTIME_DIR', 'runtime'))}
    for path in dirs.values():
        os.makedirs(path, mode=0o700, exist_ok=True)
    os.makedirs(os.path.join(dirs['XDG_CONFIG_HOME'], 'gtk-3.0'), exist_ok=True)
    with open(os.path.join(dirs['XDG_CONFIG_HOME'], 'gtk-3.0', 'settings.ini'), 'w') as f:
        f.write('[Settings]\ngtk-cursor-blink = false\n')
    env = dict(os.environ, DISPLAY=display_name, NO_AT_BRIDGE='1',
               DBUS_SESSION_BUS_ADDRESS='unix:path=' + os.path.join(run, 'no-session-bus'), **dirs)
    env[MARKER] = token
    for name in ('QT_QPA_PLATFORM', 'SESSION_MANAGER', 'DBUS_SYSTEM_BUS_ADDRESS'):
        env.pop(name, None)
    return env


def stop(proc, token):
    """Kills the editor's process group and anything else that carries the run's marker."""
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()
    end = time.monotonic() + 10
    while time.monotonic() < end:
        left = marked_pids(token)
        if not left:
            return
        for p in left:
            try:
                os.kill(p, signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.1)
    print('warning: processes left behind: %s' % marked_pids(token), file=sys.stderr)


def warm_up_gtk(editor, d, display_name, work):
    """Starts a GTK editor once, without a file, until GDK_VISUALS is on the root window. The first
    GTK program on an X server probes OpenGL (loading Mesa: some 50 MB more resident memory and
    slower to start) and leaves the visuals it found there for those that come after, as in any
    desktop session; without this only the first GTK editor measured would pay for it."""
    root, atom = d.screen().root, d.intern_atom('GDK_VISUALS')
    if root.get_full_property(atom, X.AnyPropertyType):
        return
    run = tempfile.mkdtemp(prefix='warm-up-', dir=work)
    token = '%d-%s' % (os.getpid(), os.path.basename(run))
    command = editor_command(editor, None, run, None)[:-1]
    proc = subprocess.Popen(command, cwd=run, env=environment(run, display_name, token), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        end = time.monotonic() + 60
        while not root.get_full_property(atom, X.AnyPropertyType):
            if time.monotonic() > end or proc.poll() is not None:
                raise Failure('%s did not start for the warm-up' % editor)
            time.sleep(0.1)
        time.sleep(0.5)
    finally:
        stop(proc, token)
        shutil.rmtree(run, ignore_errors=True)


def measure(editor, size_name, data, args, d, display_name, work):
    """One editor on one page; returns the row of figures."""
    root = d.screen().root
    keys = Keyboard(d)
    run = tempfile.mkdtemp(prefix='%s-%s-' % (editor, size_name), dir=work)
    file = os.path.join(run, 'work', 'page.htm')
    os.makedirs(os.path.dirname(file))
    with open(file, 'wb') as f:
        f.write(data)
    token = '%d-%s' % (os.getpid(), os.path.basename(run))
    command = editor_command(editor, args, run, file)
    env = environment(run, display_name, token)
    log = open(os.path.join(run, 'output.txt'), 'wb')
    xtest.fake_input(d, X.MotionNotify, x=1279, y=1023)  # every start with the pointer out of the way
    d.sync()
    start = time.monotonic()
    proc = subprocess.Popen(command, cwd=os.path.dirname(file), env=env, stdin=subprocess.DEVNULL,
                            stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    tree = Tree(proc.pid, token)
    try:
        name = WINDOW_NAME[editor]
        window = {}

        def window_rect():
            if proc.poll() is not None:
                raise Failure('%s exited with %s' % (editor, proc.returncode))
            found = find_window(root, name)
            if not found:
                return None
            window['w'], window['rect'] = found[0], clip(found[3:7])
            window.setdefault('mapped', time.monotonic() - start)
            return window['rect']

        opened = settle(root, window_rect, tree, OPEN_TIMEOUT, since=start)
        if 'w' not in window:
            raise Failure('no window titled "%s" within %d s' % (name, OPEN_TIMEOUT))
        opened = None if opened is None else opened - start
        win, rect = window['w'], window['rect']
        others = [t for t in top_windows(root) if t[0] != win]
        for t in others:
            print('  note: %s also shows a window "%s" (%s) %dx%d' % (editor, t[1], t[2], t[5], t[6]), file=sys.stderr)

        # Keyboard focus to the text, then the caret to the end.
        focus_text(d, win, rect)
        if editor == 'quillora-beside':  # the preview beside the source, following every key
            keys.tap('F12')
            if settle(root, lambda: rect, tree, 120) is None:
                raise Failure('the window did not settle after F12')
        if args.at == 'start':  # an empty first line: Ctrl+Home, Enter, Up
            keys.tap('Home', 'Control_L')
            keys.tap('Return')
            keys.tap('Up')
        else:
            keys.tap('End', 'Control_L')
        if settle(root, lambda: rect, tree, 120) is None:
            raise Failure('the window did not settle after moving the caret to the %s' % args.at)

        # The glyph cell: what differs between an 'm' and an 'i' typed at the caret.
        def state(key=None):
            if key:
                keys.tap(key)
                time.sleep(0.2)
                settle(root, lambda: rect, tree, 30)
            return watch(root, rect, CALIBRATE, 0.05)

        def noise(images):
            return set().union(*(changed_pixels(images[0], img, rect[2]) for img in images[1:]))

        empty = state()
        with_m = state('m')
        state('BackSpace')
        with_i = state('i')
        state('BackSpace')
        glyph = changed_pixels(with_m[0], with_i[0], rect[2]) - noise(empty) - noise(with_m) - noise(with_i)
        if editor == 'quillora-beside':  # the editor's glyph, not the page's beside it
            glyph = {p for p in glyph if p[0] < rect[2] * 0.6}
        if not glyph:
            raise Failure('typing into the window changed nothing on the screen (no focus?)')
        groups = clusters(glyph)
        if len(groups) > 1:
            print('  note: %d groups of changed pixels, the largest is taken: %s' % (
                len(groups), ', '.join('%d px near %s' % (len(g), min(g)) for g in groups[:4])), file=sys.stderr)
        xs, ys = [p[0] for p in groups[0]], [p[1] for p in groups[0]]
        cell = clip((rect[0] + min(xs) - 1, rect[1] + min(ys) - 1, max(xs) - min(xs) + 3, max(ys) - min(ys) + 3))
        print('  %s %s: %d bytes, window %dx%d at %d,%d seen at %.2f s, glyph cell %dx%d at %d,%d%s' % (
            editor, size_name, len(data), rect[2], rect[3], rect[0], rect[1], window['mapped'],
            cell[2], cell[3], cell[0], cell[1], ', caret blinks' if noise(empty) else ''), file=sys.stderr)

        blank = set(watch(root, cell, CALIBRATE))
        pause = args.pause / 1000
        letters, backspaces = [], []
        ticks0 = tree.ticks()
        for i in range(args.keys):
            letter = chr(ord('a') + i % 26)
            end = time.monotonic() + pause
            while time.monotonic() < end:
                blank.add(grab(root, cell))
                time.sleep(0.005)
            t0 = time.perf_counter()
            keys.tap(letter)
            t1 = wait_for(root, cell, lambda img: img not in blank, args.timeout)
            if t1 is None:
                raise Failure('key %d (%r) never reached the screen within %g s' % (i + 1, letter, args.timeout))
            letters.append(t1 - t0)
            time.sleep(pause)
            t0 = time.perf_counter()
            keys.tap('BackSpace')
            t1 = wait_for(root, cell, lambda img: img in blank, args.timeout)
            if t1 is None:
                raise Failure('BackSpace after key %d (%r) never reached the screen within %g s' % (
                    i + 1, letter, args.timeout))
            backspaces.append(t1 - t0)
        time.sleep(args.tail)
        pids = tree_pids(proc.pid, token)
        cpu = (cpu_ticks(pids) - ticks0) / os.sysconf('SC_CLK_TCK')
        memory, count = memory_kb(pids)
        print('  %s %s: resident %s' % (editor, size_name, ', '.join(
            '%s %.0f MB' % (k, v / 1024) for k, v in memory.items())), file=sys.stderr)
        rss = memory.get('VmRSS', 0)
        return dict(editor=editor, size=size_name, bytes=len(data), p50=pct(letters, 50), p90=pct(letters, 90),
                    bs50=pct(backspaces, 50), bs90=pct(backspaces, 90), keys=len(letters),
                    cpu=cpu * 1000 / (2 * len(letters)), rss=rss / 1024, procs=count, opened=opened)
    finally:
        stop(proc, token)
        log.close()
        shutil.rmtree(run, ignore_errors=True)


def pct(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))] * 1000


def fmt_open(s):
    return 'did not settle in %d s' % OPEN_TIMEOUT if s is None else '%.2f s' % s


def start_xvfb():
    read, write = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    os.close(write)
    number = b''
    while not number.endswith(b'\n'):
        chunk = os.read(read, 16)
        if not chunk:
            raise Failure('Xvfb did not start')
        number += chunk
    os.close(read)
    return xvfb, ':' + number.decode().strip()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--editors', help='comma-separated: quillora, quillora-beside, geany, bluefish (default: those available)')
    parser.add_argument('--sizes', default='10k,1m,10m')
    parser.add_argument('--keys', type=int, default=40)
    parser.add_argument('--pause', type=float, default=150, help='ms between keys')
    parser.add_argument('--timeout', type=float, default=2.0, help='seconds a key may take to show')
    parser.add_argument('--at', choices=('end', 'start'), default='end', help='where the keys are typed')
    parser.add_argument('--tail', type=float, default=0.3, help='seconds after the last key that CPU is counted')
    parser.add_argument('--quillora', default=os.path.join(here, '..', 'build-rel', 'src', 'app', 'quillora'))
    args = parser.parse_args()
    builds = [b.split('=', 1) if '=' in b else ('', b) for b in args.quillora.split(',')]
    builds = [(label, os.path.abspath(path)) for label, path in builds]
    args.quillora = builds[0][1]
    if args.keys < 1:
        parser.error('--keys must be at least 1')
    available = [e for e in ('quillora', 'quillora-beside', 'geany', 'bluefish')
                 if (all(os.access(path, os.X_OK) for _, path in builds) if e.startswith('quillora') else shutil.which(e))]
    editors = args.editors.split(',') if args.editors else available
    for e in editors:
        if e not in available:
            parser.error('%s is not available%s' % (e, ' at ' + args.quillora if e.startswith('quillora') else ''))
    sizes = [(s, parse_size(s)) for s in args.sizes.split(',')]
    pages = {s: page(n, s.endswith('-line')) for s, n in sizes}

    work = tempfile.mkdtemp(prefix='key-to-screen-')
    xvfb, display_name = start_xvfb()
    rows, failed = [], False
    try:
        d = display.Display(display_name)
        if not d.has_extension('XTEST'):
            raise Failure('the X server has no XTEST')
        gtk = [e for e in editors if e in ('geany', 'bluefish')]
        if gtk:
            warm_up_gtk(gtk[0], d, display_name, work)
        runs = [(e, label, path) for e in editors for label, path in (builds if e.startswith('quillora') else [('', '')])]
        for editor, label, path in runs:
            for size_name, _ in sizes:
                if path:
                    args.quillora = path
                try:
                    r = measure(editor, size_name, pages[size_name], args, d, display_name, work)
                except Failure as e:
                    failed = True
                    print('%s %s: FAILED: %s' % (editor, size_name, e), flush=True)
                    continue
                if label:
                    r['editor'] = '%s (%s)' % (editor, label)
                rows.append(r)
                print('%(editor)s %(size)s: key→screen p50 %(p50).1f ms p90 %(p90).1f ms (%(keys)d keys), '
                      'CPU %(cpu).1f ms/key, RSS %(rss).0f MB (%(procs)d processes), opened in ' % r
                      + fmt_open(r['opened']) + '; BackSpace p50 %(bs50).1f ms p90 %(bs90).1f ms' % r, flush=True)
        if not rows:
            return 1
        print()
        print('| editor | page | key→screen p50 | p90 | BackSpace p50 | keys | CPU per key | RSS | processes | opened |')
        print('|---|---|---|---|---|---|---|---|---|---|')
        for r in rows:
            print('| %(editor)s | %(size)s | %(p50).1f ms | %(p90).1f ms | %(bs50).1f ms | %(keys)d | %(cpu).1f ms '
                  '| %(rss).0f MB | %(procs)d | ' % r + fmt_open(r['opened']) + ' |')
        print()
        print('GB18030 pages for every editor; CPU per keystroke (letters and BackSpaces); '
              'RSS of the whole process tree after typing.')
    except Failure as e:
        print('FAILED: %s' % e, flush=True)
        failed = True
    finally:
        os.killpg(xvfb.pid, signal.SIGTERM)
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
