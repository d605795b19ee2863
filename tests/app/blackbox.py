#!/usr/bin/python3
"""Starts the built program on its own Xvfb display, finds the window titled
"Quillora", checks browse.htm, asks the window to close, answers the question
with No and checks that the program ends with exit code 0 and removes browse.htm."""
import os, subprocess, sys, tempfile, time
from Xlib import X, display, protocol, XK
from Xlib.ext import xtest

program = sys.argv[1]

def find_windows(d, title):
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

def wait_for(pred, seconds, what):
    end = time.time() + seconds
    while time.time() < end:
        r = pred()
        if r:
            return r
        time.sleep(0.2)
    sys.exit("timed out waiting for " + what)

def send_delete(d, w):
    ev = protocol.event.ClientMessage(window=w, client_type=d.intern_atom('WM_PROTOCOLS'),
                                      data=(32, [d.intern_atom('WM_DELETE_WINDOW'), X.CurrentTime, 0, 0, 0]))
    w.send_event(ev)
    d.flush()

def press(d, *names):
    codes = [d.keysym_to_keycode(XK.string_to_keysym(n)) for n in names]
    for c in codes:
        xtest.fake_input(d, X.KeyPress, c)
    for c in reversed(codes):
        xtest.fake_input(d, X.KeyRelease, c)
    d.sync()

num = 140 + os.getpid() % 50
xvfb = subprocess.Popen(['Xvfb', ':%d' % num, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    env = dict(os.environ, DISPLAY=':%d' % num)
    env.pop('QT_QPA_PLATFORM', None)
    d = None
    end = time.time() + 10
    while d is None and time.time() < end:
        try:
            d = display.Display(':%d' % num)
        except Exception:
            time.sleep(0.2)
    if d is None:
        sys.exit("no X display")
    work = tempfile.mkdtemp()
    proc = subprocess.Popen([program], cwd=work, env=env)
    main = wait_for(lambda: find_windows(d, 'Quillora'), 60, 'the Quillora window')[0]
    preview = os.path.join(work, 'browse.htm')
    wait_for(lambda: os.path.exists(preview) and os.path.getsize(preview) == 227, 30, 'browse.htm of 227 bytes')
    # The top-level X window is recreated once the web view joins it: ask the current one
    # to close until the question shows.
    def ask_close():
        for w in find_windows(d, 'Quillora'):
            send_delete(d, w)
        time.sleep(1)
        return find_windows(d, '询问')
    box = wait_for(ask_close, 60, 'the question box')[0]
    box.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()
    time.sleep(0.5)
    press(d, 'Alt_L', 'n')
    try:
        code = proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        sys.exit("the program did not end after No")
    if code != 0:
        sys.exit("exit code %d" % code)
    if os.path.exists(preview):
        sys.exit("browse.htm left behind")
    print("ok")
finally:
    xvfb.terminate()
