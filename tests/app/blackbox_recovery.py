#!/usr/bin/python3
"""The built program ended from outside keeps the unsaved document: after typing, SIGTERM,
SIGHUP and a lost X display each leave a recovery copy with the document's exact bytes and no
browse.htm; the next start asks once whether to restore it (Yes loads it, No deletes it). Two
signals in a row while a big page is copied leave the whole copy and no hidden file; a signal
while a start-up box is open (the restore question, "无法打开文件…") ends the program at once
with its copies and no preview file; after a kill -9 while the user's browse.htm was set aside,
the next start in that folder gives it back."""
import glob, os, signal, subprocess, sys, tempfile, time
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Session, read, wait_for

program = sys.argv[1]



def read_copy(path):
    """A recovery copy's document bytes: what follows its first line, which names their encoding."""
    data = read(path)
    if data is not None and data.startswith(b'QUILLORA-COPY '):
        data = data[data.index(b'\n') + 1:]
    return data

def start(x, work, state, args=()):
    proc = subprocess.Popen([program, *args], cwd=work, env=x.env(XDG_STATE_HOME=state))
    wait_for(lambda: x.windows('Quillora'), 60, 'the Quillora window')
    return proc


def type_into_editor(x, work):
    """Clicks into the editor and types two letters; returns the document's bytes then."""
    preview = os.path.join(work, 'browse.htm')
    wait_for(lambda: read(preview) is not None and len(read(preview)) == 227, 30, 'browse.htm of 227 bytes')
    time.sleep(1)  # the web view joins the window
    w = x.windows('Quillora')[0]
    x.focus(w)
    x.click(w, 420, 260)
    x.press('q')
    x.press('z')
    wait_for(lambda: len(read(preview) or b'') == 229, 30, 'the typed letters in browse.htm')
    return read(preview)


def copies(state):
    return glob.glob(os.path.join(state, 'quillora', 'recovery-*.htm'))


def hidden(state):
    return glob.glob(os.path.join(state, 'quillora', '.recovery-*'))


def ended(proc, what):
    try:
        return proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        sys.exit("the program did not end after " + what)


def check_left(work, state, expected, what):
    if os.path.exists(os.path.join(work, 'browse.htm')):
        sys.exit("browse.htm left behind after " + what)
    left = copies(state)
    if len(left) != 1 or read_copy(left[0]) != expected:
        sys.exit("after %s: recovery copies %s, want one with %r" % (what, left, expected))


def answer_restore(x, key):
    box = wait_for(lambda: x.windows('恢复'), 60, 'the restore question')[0]
    x.focus(box)
    x.press('Alt_L', key)


def close_normally(x, proc):
    x.answer_close_question('n')
    return ended(proc, 'No to the close question')


def box_then_signal(x, work, state, title, args=()):
    """Starts the program, waits for a start-up box titled title, sends SIGTERM: the program
    ends with 128 + SIGTERM, leaving no browse.htm."""
    proc = subprocess.Popen([program, *args], cwd=work, env=x.env(XDG_STATE_HOME=state))
    wait_for(lambda: x.windows(title), 60, 'the start-up box ' + title)
    time.sleep(0.5)
    proc.send_signal(signal.SIGTERM)
    code = ended(proc, 'SIGTERM during the box ' + title)
    if code != 128 + signal.SIGTERM:
        sys.exit("exit code %d after SIGTERM during the box %s" % (code, title))
    if os.path.exists(os.path.join(work, 'browse.htm')):
        sys.exit("browse.htm left behind after SIGTERM during the box " + title)


x = Session()
try:
    # Two signals in a row while the copy of a big page is being written.
    work, state = tempfile.mkdtemp(), tempfile.mkdtemp()
    page = os.path.join(work, 'big.htm')
    with open(page, 'wb') as f:
        f.write(b'<p>' + bytes(range(256)) * (96 * 1024) + b'</p>')  # 24 MB, every byte value
    proc = start(x, work, state, [page])
    preview = os.path.join(work, 'browse.htm')
    size = os.path.getsize(page)
    wait_for(lambda: len(read(preview) or b'') == size, 120, 'the big page in browse.htm')
    time.sleep(1)
    w = x.windows('Quillora')[0]
    x.focus(w)
    x.click(w, 420, 260)
    x.press('q')
    wait_for(lambda: len(read(preview) or b'') == size + 1, 60, 'the typed letter in browse.htm')
    expected = read(preview)
    proc.send_signal(signal.SIGTERM)
    proc.send_signal(signal.SIGTERM)
    ended(proc, 'two SIGTERMs')
    left = copies(state)
    if len(left) != 1 or read_copy(left[0]) != expected:
        sys.exit("after two SIGTERMs: copies %s, want one of %d bytes" % (left, len(expected)))
    if hidden(state) or os.path.exists(preview):
        sys.exit("after two SIGTERMs: left behind %s" % (hidden(state) + [preview] * os.path.exists(preview)))

    # A signal during the restore question: the copy stays for the next start.
    before = read_copy(left[0])
    box_then_signal(x, work, state, '恢复')
    if [read_copy(c) for c in copies(state)] != [before] or hidden(state):
        sys.exit("the copy did not stay after SIGTERM during the restore question")
    # A signal during "无法打开文件…" (no copy yet of this run's: nothing to keep).
    work2, state2 = tempfile.mkdtemp(), tempfile.mkdtemp()
    box_then_signal(x, work2, state2, '打开', [os.path.join(work2, 'missing.htm')])
    if copies(state2) or hidden(state2):
        sys.exit("a copy after SIGTERM during the open failure")

    # kill -9 while the user's browse.htm is set aside: the next start gives it back.
    work, state = tempfile.mkdtemp(), tempfile.mkdtemp()
    preview = os.path.join(work, 'browse.htm')
    with open(preview, 'wb') as f:
        f.write(b'USER PAGE')
    proc = start(x, work, state)
    wait_for(lambda: len(read(preview) or b'') == 227, 30, 'the preview in browse.htm')
    if read(preview + '.quillora-kept') != b'USER PAGE':
        sys.exit("the user's browse.htm was not set aside")
    proc.kill()
    proc.wait()
    proc = start(x, work, state)
    wait_for(lambda: len(read(preview) or b'') == 227, 30, 'the preview in browse.htm again')
    if close_normally(x, proc) != 0:
        sys.exit("exit code after a normal close")
    left = sorted(os.listdir(work))
    if read(preview) != b'USER PAGE' or left != ['browse.htm']:
        sys.exit("after kill -9 and a new run: %s, browse.htm %r" % (left, read(preview)))

    for sig, restore in ((signal.SIGTERM, True), (signal.SIGHUP, False)):
        work, state = tempfile.mkdtemp(), tempfile.mkdtemp()
        proc = start(x, work, state)
        expected = type_into_editor(x, work)
        proc.send_signal(sig)
        code = ended(proc, sig.name)
        if code != 128 + sig:
            sys.exit("exit code %d after %s" % (code, sig.name))
        check_left(work, state, expected, sig.name)
        old = copies(state)[0]

        proc = start(x, work, state)
        answer_restore(x, 'y' if restore else 'n')
        preview = os.path.join(work, 'browse.htm')
        if restore:
            wait_for(lambda: read(preview) == expected, 30, 'the restored document in browse.htm')
            # Still unsaved: this run holds its own copy; the old one is gone.
            wait_for(lambda: [read_copy(c) for c in copies(state)] == [expected] and not os.path.exists(old), 30,
                     "this run's copy of the restored document")
        else:
            wait_for(lambda: not copies(state), 30, 'the declined copy deleted')
            wait_for(lambda: len(read(preview) or b'') == 227, 30, 'the start-up document')
        if close_normally(x, proc) != 0:
            sys.exit("exit code after a normal close")
        if copies(state):
            sys.exit("a recovery copy left after a normal exit: %s" % copies(state))
finally:
    x.close()

# The display goes away under the program.
x = Session(offset=7)
work, state = tempfile.mkdtemp(), tempfile.mkdtemp()
proc = start(x, work, state)
expected = type_into_editor(x, work)
x.close()
ended(proc, 'the display went away')
check_left(work, state, expected, 'the display went away')
print("ok")
