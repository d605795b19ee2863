#!/usr/bin/python3
"""A UTF-8 page as a user meets it: opened from the command line with the program started in
another folder, it previews with its own image (from a subfolder of the page's folder), takes a
typed ASCII and Chinese character, and is saved as UTF-8 with its byte-order mark and every
other byte as it was."""
import os, subprocess, sys, tempfile, time
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Session, wait_for
from Xlib import X

program = sys.argv[1]

work = tempfile.mkdtemp()
site = os.path.join(work, 'site', 'admin')
os.makedirs(os.path.join(site, 'img'))
started_in = os.path.join(work, 'elsewhere')
os.makedirs(started_in)
# A red picture of 200 x 200, as an uncompressed 24-bit BMP.
width = height = 200
row = b'\x00\x00\xff' * width
bmp = (b'BM' + (54 + len(row) * height).to_bytes(4, 'little') + b'\0\0\0\0' + (54).to_bytes(4, 'little') +
       (40).to_bytes(4, 'little') + width.to_bytes(4, 'little') + height.to_bytes(4, 'little') +
       (1).to_bytes(2, 'little') + (24).to_bytes(2, 'little') + b'\0' * 24 + row * height)
open(os.path.join(site, 'img', 'red.bmp'), 'wb').write(bmp)
page = os.path.join(site, 'login.htm')
original = ('\ufeff<html><head><meta charset="gb2312"></head>\r\n<body style="margin:0">'
            '<img src="img/red.bmp"><p>中文页面</p>\r\n').encode('utf-8')
open(page, 'wb').write(original)
saved = os.path.join(site, 'saved.htm')

x = Session(offset=7)
try:
    state = tempfile.mkdtemp()
    proc = subprocess.Popen([program, page], cwd=started_in, env=x.env(XDG_STATE_HOME=state))
    window = wait_for(lambda: x.windows('Quillora'), 60, 'the Quillora window')[0]
    # 预览: the page's picture shows (red pixels in the preview's window).
    x.click(window, 237, 104)
    shown = wait_for(lambda: x.windows('预览'), 60, 'the preview window')[0]

    def red_shown():
        geometry = shown.get_geometry()
        image = shown.get_image(0, 0, min(geometry.width, 300), min(geometry.height, 300), X.ZPixmap, 0xffffffff)
        data = image.data
        return any(data[i + 2] > 200 and data[i + 1] < 50 and data[i] < 50 for i in range(0, len(data), 4 * 97))
    wait_for(red_shown, 60, "the page's own picture in the preview")
    # 编辑: type at the end of the page, then save under a new name.
    x.click(window, 197, 104)
    time.sleep(1)
    x.focus(window)
    x.click(window, 470, 300)  # into the text, which takes the keys
    time.sleep(0.5)
    x.press('Control_L', 'End')
    subprocess.run(['xdotool', 'type', '--delay', '50', 'x字'], env=x.env(), check=True)
    time.sleep(1)
    x.press('Control_L', 's')
    time.sleep(3)
    x.press('Control_L', 'a')
    subprocess.run(['xdotool', 'type', '--delay', '20', saved], env=x.env(), check=True)
    x.press('Return')
    wait_for(lambda: os.path.exists(saved), 30, 'the saved page')
    time.sleep(1)
    got = open(saved, 'rb').read()
    expected = original + 'x字'.encode('utf-8')
    if got != expected:
        sys.exit("saved bytes differ:\n%r\n%r" % (got, expected))
    x.close_answering_no(proc)
    print("ok")
finally:
    x.close()
