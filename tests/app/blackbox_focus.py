#!/usr/bin/python3
"""The keyboard after a dialog, on an X display without a window manager, with the preview beside
the source: a dialog opened from the keyboard takes the keys, and once it is closed (the pointer
resting over the page beside the source) the next typed keys reach the editor, seen in the preview
file, without a click in the window. Tried with a modal dialog (转到行), the modeless find dialog
and the file chooser."""
import os, subprocess, sys, tempfile, time
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Session, read, wait_for
from Xlib import X

program = sys.argv[1]
work = tempfile.mkdtemp()
x = Session(offset=11)


def dialogs():
    """The top-level windows on screen other than the main window."""
    found = []
    for w in x.d.screen().root.query_tree().children:
        try:
            if w.get_attributes().map_state == X.IsViewable and w.get_geometry().width > 1:
                net = w.get_full_property(x.d.intern_atom('_NET_WM_NAME'), x.d.intern_atom('UTF8_STRING'))
                name = net.value.decode('utf-8', 'replace') if net is not None else w.get_wm_name()
                if name != 'Quillora':
                    found.append(name)
        except Exception:
            pass
    return found


def typed_reaches_editor(marker):
    subprocess.run(['xdotool', 'type', '--delay', '30', marker], env=x.env(), check=True)
    wait_for(lambda: marker.encode() in (read(os.path.join(work, 'browse.htm')) or b''), 20,
             'the keys typed after the dialog (%s) in the editor' % marker)


try:
    proc = subprocess.Popen([program], cwd=work, env=x.env(XDG_STATE_HOME=tempfile.mkdtemp()))
    window = wait_for(lambda: x.windows('Quillora'), 60, 'the Quillora window')[0]
    time.sleep(1)
    x.focus(window)
    x.click(window, 470, 300)  # into the text
    time.sleep(0.5)
    x.press('F12')  # the preview beside the source
    wait_for(lambda: x.windows('预览'), 60, 'the preview beside the source')
    time.sleep(2)
    typed_reaches_editor('zqa')
    for keys, what, marker in [(('Control_L', 'g'), 'go to line', 'zqb'), (('Control_L', 'f'), 'find', 'zqc'),
                               (('Control_L', 'o'), 'file chooser', 'zqd')]:
        x.press(*keys)
        wait_for(dialogs, 30, 'the %s dialog' % what)
        time.sleep(1)
        subprocess.run(['xdotool', 'mousemove', '--window', str(window.id), '550', '350'], env=x.env(), check=True)
        x.press('Escape')
        wait_for(lambda: not dialogs(), 30, 'the %s dialog to close' % what)
        time.sleep(0.5)
        typed_reaches_editor(marker)
    x.close_answering_no(proc)
    print("ok")
finally:
    x.close()
