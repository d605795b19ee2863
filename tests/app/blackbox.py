#!/usr/bin/python3
"""Starts the built program on its own Xvfb display, finds the window titled
"Quillora", checks browse.htm, opens 预览 (the web view comes in a window of its own, embedded
in the page), asks the window to close, answers the question with No and checks that the
program ends with exit code 0 and removes browse.htm."""
import os, subprocess, sys, tempfile, time
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Session, wait_for

program = sys.argv[1]

# --help and --version print and end without a window, with no display at all.
for option, expected in (('--help', '用法'), ('--version', 'Quillora ')):
    env = dict(os.environ)
    env.pop('DISPLAY', None)
    env.pop('QT_QPA_PLATFORM', None)
    done = subprocess.run([program, option], env=env, capture_output=True, timeout=60)
    if done.returncode != 0 or expected not in done.stdout.decode('utf-8', 'replace'):
        sys.exit("%s: exit %d, %r" % (option, done.returncode, done.stdout))
x = Session()
try:
    work = tempfile.mkdtemp()
    state = tempfile.mkdtemp()
    proc = subprocess.Popen([program], cwd=work, env=x.env(XDG_STATE_HOME=state))
    window = wait_for(lambda: x.windows('Quillora'), 60, 'the Quillora window')[0]
    preview = os.path.join(work, 'browse.htm')
    wait_for(lambda: os.path.exists(preview) and os.path.getsize(preview) == 227, 30, 'browse.htm of 227 bytes')
    # The 预览 tab, at its place in the window; the page's window shows inside the main one.
    x.click(window, 237, 104)
    shown = wait_for(lambda: x.windows('预览'), 60, 'the preview window')[0]
    if shown.query_tree().parent == x.d.screen().root:
        sys.exit("the preview window is a top-level window, not inside the main window")
    x.close_answering_no(proc)
    if os.path.exists(preview):
        sys.exit("browse.htm left behind")
    left = os.listdir(os.path.join(state, 'quillora')) if os.path.isdir(os.path.join(state, 'quillora')) else []
    if [name for name in left if name != 'session.json']:
        sys.exit("a recovery copy left behind after a normal exit")
    print("ok")
finally:
    x.close()
