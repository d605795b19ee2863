#!/usr/bin/python3
"""Several documents in tabs as a user sees them, beside Geany and Bluefish, on Xvfb (1280x1024x24,
no window manager), with the machinery of bench_key_to_screen.py (its pages, fresh settings per
run, the process tree, settling):

- Tab switch: 19 pages of 10 KB and one of 10 MB (GB18030, bench_key_to_screen's page mix) named
  on the command line; once the window has settled and the text has the keyboard (a click into
  the middle of the window), Ctrl+Page_Up to the first tab, then Ctrl+Page_Down to the last and
  Ctrl+Page_Up back (Bluefish does not go round), each key through XTest, the window polled with XGetImage
  until more than 100 of its pixel rows differ from before the key (the other page's text; a
  blinking caret or a tab's highlight is far fewer): key to the other page on screen, counted to
  the grab that saw it. There and back --rounds times (the switches to and from the 10 MB page
  among them), --pause ms between switches.
- Memory per document: the editor's whole process tree (VmRSS) once settled with one 10 KB page,
  and in a fresh run with twenty: the difference, in total and per page.

    bench_tab_switch.py [--editors quillora,geany,bluefish] [--rounds 3] [--pause 300] [--quillora PATH]
"""
import argparse, os, shutil, subprocess, sys, tempfile, time
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_key_to_screen as k
from Xlib import display

CHANGED = 100  # rows of the window that make another page


def changed_rows(a, b, width):
    stride = width * 4
    return sum(1 for y in range(0, len(a), stride) if a[y:y + stride] != b[y:y + stride])


def start(editor, args, d, display_name, work, files, label):
    run = tempfile.mkdtemp(prefix='%s-%s-' % (editor, label), dir=work)
    token = '%d-%s' % (os.getpid(), os.path.basename(run))
    command = k.editor_command(editor, args, run, files[0])[:-1] + files
    proc = subprocess.Popen(command, cwd=os.path.dirname(files[0]), env=k.environment(run, display_name, token),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    tree, root, window = k.Tree(proc.pid, token), d.screen().root, {}

    def rect():
        if proc.poll() is not None:
            raise k.Failure('%s exited with %s' % (editor, proc.returncode))
        found = k.find_window(root, k.WINDOW_NAME[editor])
        if found:
            window['w'], window['rect'] = found[0], k.clip(found[3:7])
        return window.get('rect')

    if k.settle(root, rect, tree, k.OPEN_TIMEOUT) is None:
        k.stop(proc, token)
        raise k.Failure('%s did not settle with %d pages' % (editor, len(files)))
    return proc, token, tree, window


def switches(editor, args, d, display_name, work, files):
    proc, token, tree, window = start(editor, args, d, display_name, work, files, 'switch')
    root, keys = d.screen().root, k.Keyboard(d)
    try:
        win, rect = window['w'], window['rect']
        k.focus_text(d, win, rect)
        # To the first tab (an editor that does not go round stops there), then forward to the
        # last and back, each step a switch.
        for _ in range(len(files) + 5):
            keys.tap('Prior', 'Control_L')
            time.sleep(0.05)
        time.sleep(1)
        times = []
        for key in (['Next'] * (len(files) - 1) + ['Prior'] * (len(files) - 1)) * args.rounds:
            before = k.grab(root, rect)
            t0 = time.monotonic()
            keys.tap(key, 'Control_L')
            while True:
                now = k.grab(root, rect)
                seen = time.monotonic()
                if changed_rows(before, now, rect[2]) > CHANGED:
                    break
                if seen - t0 > 5:
                    raise k.Failure('%s: a switch did not show within 5 s' % editor)
            times.append(seen - t0)
            time.sleep(args.pause / 1000)
        return times
    finally:
        k.stop(proc, token)


def memory(editor, args, d, display_name, work, files):
    proc, token, tree, _ = start(editor, args, d, display_name, work, files, 'memory%d' % len(files))
    try:
        time.sleep(1)
        return k.memory_kb(tree.current())[0].get('VmRSS', 0)
    finally:
        k.stop(proc, token)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--editors', default='quillora,geany,bluefish')
    parser.add_argument('--rounds', type=int, default=3)
    parser.add_argument('--pause', type=float, default=300)
    parser.add_argument('--quillora', default=os.path.join(here, '..', 'build-rel', 'src', 'app', 'quillora'))
    args = parser.parse_args()
    args.quillora = os.path.abspath(args.quillora)
    work = tempfile.mkdtemp(prefix='tab-switch-')
    pages = os.path.join(work, 'pages')
    os.makedirs(pages)
    small, mixed = [], []
    for i in range(20):
        for names, size in ((small, 10 << 10), (mixed, (10 << 20) if i == 0 else 10 << 10)):
            name = os.path.join(pages, '%s%02d.htm' % ('s' if names is small else 'm', i))
            # The same mix, its lines rotated, so that no two pages look alike.
            lines = k.page(size).split(b'\r\n')
            with open(name, 'wb') as f:
                turn = i * 5 % len(lines)
                f.write(b'\r\n'.join(lines[turn:] + lines[:turn]))
            names.append(name)
    xvfb, display_name = k.start_xvfb()
    failed = False
    try:
        d = display.Display(display_name)
        print('%-9s %28s %28s' % ('', 'switch, 20 pages (1 of 10 MB)', 'memory: 1 page -> 20 pages'))
        for editor in args.editors.split(','):
            try:
                if editor in ('geany', 'bluefish'):
                    k.warm_up_gtk(editor, d, display_name, work)
                one = memory(editor, args, d, display_name, work, small[:1])
                twenty = memory(editor, args, d, display_name, work, small)
                times = switches(editor, args, d, display_name, work, mixed)
                print('%-9s  p50 %6.1f ms  p90 %6.1f ms   +%5.1f MB, %4.0f KB a page' %
                      (editor, k.pct(times, 50), k.pct(times, 90), (twenty - one) / 1024, (twenty - one) / 19))
                sys.stdout.flush()
            except k.Failure as e:
                print('%-9s  failed: %s' % (editor, e))
                failed = True
    finally:
        xvfb.kill()
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
