#!/usr/bin/python3
"""The command line is the program's own: Qt's options are not taken from it. "-reverse" alone is
an unknown option; after "--" it is a file name, and so are "-platform offscreen" (the window
still shows on the X display) and "-reverse" (the menu bar is not mirrored). A page whose name is
GB18030 bytes, not UTF-8, opens from those bytes."""
import os, signal, subprocess, sys, tempfile, time
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from Xlib import X
from xsession import Session, read, wait_for

program = sys.argv[1]


def menu_ink_left(w):
    """The leftmost column of the window's menu bar that has dark pixels (text) in it."""
    width = min(w.get_geometry().width, 600)
    data = w.get_image(0, 0, width, 24, X.ZPixmap, 0xffffffff).data
    for col in range(width):
        for row in range(3, 22):
            i = (row * width + col) * 4
            if data[i] + data[i + 1] + data[i + 2] < 200:
                return col
    return None


def run(x, args, box=None):
    """Starts the program with args in a fresh folder, waits for its window (and for a start-up
    box titled box), returns the menu bar's leftmost text column, then ends it with SIGTERM."""
    work, state = tempfile.mkdtemp(), tempfile.mkdtemp()
    proc = subprocess.Popen([program, *args], cwd=work, env=x.env(XDG_STATE_HOME=state))
    try:
        w = wait_for(lambda: x.windows('Quillora'), 60, 'the Quillora window for %r' % (args,))[0]
        if box:
            wait_for(lambda: x.windows(box), 60, 'the box %s for %r' % (box, args))
        time.sleep(1)
        ink = menu_ink_left(w)
    finally:
        proc.send_signal(signal.SIGTERM)
        code = proc.wait(timeout=60)
    if code != 128 + signal.SIGTERM:
        sys.exit("exit code %d for %r" % (code, args))
    return ink


# Without "--", Qt's options are unknown ones: a message, exit code 2, no window.
env = dict(os.environ)
env.pop('DISPLAY', None)
for args in (['-reverse'], ['-platform', 'offscreen'], ['-stylesheet', 'x.qss']):
    done = subprocess.run([program, *args], env=env, capture_output=True, timeout=60)
    if done.returncode != 2 or args[0].encode() not in done.stderr:
        sys.exit("%r: exit %d, %r" % (args, done.returncode, done.stderr))

x = Session(offset=13)
try:
    plain = run(x, [])
    if plain is None or plain > 60:
        sys.exit("the menu bar's text is not at the left: column %r" % plain)
    reverse = run(x, ['--', '-reverse'], box='打开')
    if reverse != plain:
        sys.exit("with -- -reverse the menu bar's text starts at column %r, not %r" % (reverse, plain))
    run(x, ['--', '-platform', 'offscreen'], box='打开')  # shown on the X display at all

    # A GB18030 name from the command line: its bytes reach the open().
    work, state = tempfile.mkdtemp(), tempfile.mkdtemp()
    name = os.path.join(os.fsencode(work), b'\xca\xd7\xd2\xb3.htm')
    with open(name, 'wb') as f:
        f.write(b'<p>\xd6\xd0\xce\xc4</p>')
    proc = subprocess.Popen([program, name], cwd=work, env=x.env(XDG_STATE_HOME=state))
    preview = os.path.join(work, 'browse.htm')
    wait_for(lambda: read(preview) == b'<p>\xd6\xd0\xce\xc4</p>', 60, 'the GB18030-named page in browse.htm')
    if x.windows('打开'):
        sys.exit("a message about the GB18030-named page")
    proc.send_signal(signal.SIGTERM)
    proc.wait(timeout=60)
    print("ok")
finally:
    x.close()
