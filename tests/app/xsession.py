"""What the black-box tests share: a virtual X display of their own, windows found by title,
keys and clicks sent through XTEST, and waiting for a condition."""
import os, subprocess, sys, time
from Xlib import X, display, protocol, XK
from Xlib.ext import xtest


def read(path):
    """A file's bytes, or None when it cannot be read."""
    try:
        with open(path, 'rb') as f:
            return f.read()
    except OSError:
        return None


def wait_for(pred, seconds, what):
    end = time.time() + seconds
    while time.time() < end:
        r = pred()
        if r:
            return r
        time.sleep(0.2)
    sys.exit("timed out waiting for " + what)


class Session:
    """An Xvfb display (number from the process id and offset) and a connection to it."""

    def __init__(self, offset=0):
        self.num = 140 + (os.getpid() + offset) % 50
        self.xvfb = subprocess.Popen(['Xvfb', ':%d' % self.num, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.d = None
        end = time.time() + 10
        while self.d is None and time.time() < end:
            try:
                self.d = display.Display(':%d' % self.num)
            except Exception:
                time.sleep(0.2)
        if self.d is None:
            sys.exit("no X display")

    def env(self, **extra):
        env = dict(os.environ, DISPLAY=':%d' % self.num, **extra)
        env.pop('QT_QPA_PLATFORM', None)
        return env

    def close(self):
        self.xvfb.terminate()
        self.xvfb.wait()

    def windows(self, title):
        d = self.d
        found = []

        def walk(w):
            try:
                name = w.get_wm_name()
                net = w.get_full_property(d.intern_atom('_NET_WM_NAME'), d.intern_atom('UTF8_STRING'))
                if net is not None:
                    name = net.value.decode('utf-8', 'replace')
                # Qt may append the application name to a window's title ("询问 — Quillora").
                if isinstance(name, str) and (name == title or name.startswith(title + ' \u2014 ')) \
                        and w.get_attributes().map_state == X.IsViewable:
                    found.append(w)
                for c in w.query_tree().children:
                    walk(c)
            except Exception:
                pass
        walk(d.screen().root)
        return found

    def send_delete(self, w):
        d = self.d
        ev = protocol.event.ClientMessage(window=w, client_type=d.intern_atom('WM_PROTOCOLS'),
                                          data=(32, [d.intern_atom('WM_DELETE_WINDOW'), X.CurrentTime, 0, 0, 0]))
        w.send_event(ev)
        d.flush()

    def focus(self, w):
        w.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.d.sync()
        time.sleep(0.5)

    def press(self, *names):
        d = self.d
        codes = [d.keysym_to_keycode(XK.string_to_keysym(n)) for n in names]
        for c in codes:
            xtest.fake_input(d, X.KeyPress, c)
        for c in reversed(codes):
            xtest.fake_input(d, X.KeyRelease, c)
        d.sync()

    def click(self, w, x, y):
        """A left click at (x, y) inside window w."""
        d = self.d
        pos = w.translate_coords(d.screen().root, 0, 0)
        xtest.fake_input(d, X.MotionNotify, x=x - pos.x, y=y - pos.y)
        xtest.fake_input(d, X.ButtonPress, 1)
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()

    def answer_close_question(self, key='n'):
        """Asks the Quillora window to close until its save question shows, then answers it
        (Alt + key: n for No)."""
        def ask():
            for w in self.windows('Quillora'):
                self.send_delete(w)
            time.sleep(1)
            return self.windows('询问')
        box = wait_for(ask, 60, 'the close question')[0]
        self.focus(box)
        self.press('Alt_L', key)

    def close_answering_no(self, proc):
        """Closes the window, answers its save question with No, and checks that the program
        ends with exit code 0."""
        self.answer_close_question('n')
        try:
            code = proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            sys.exit("the program did not end after No")
        if code != 0:
            sys.exit("exit code %d" % code)
