#!/usr/bin/env python3
"""Independent UTF-8 reference for test_utf8, built on Python's own "utf-8" codec.

usage: utf8_oracle.py IN OUT
  IN is any bytes, OUT the editor's form of them: each character as UTF-8, each byte that is not
  part of a valid UTF-8 sequence as the character U+10FE00 + byte and a zero byte as U+10FE00;
  the characters U+10FE00 and U+10FE80..U+10FEFF and the non-characters U+FFFE, U+FFFF of every
  plane are held as the stray bytes of their UTF-8 codes.
"""
import sys

STRAY_BASE = 0x10FE00


def stray_char(b):
    return chr(STRAY_BASE + b) if b else chr(STRAY_BASE)


def editor_form(c):
    o = ord(c)
    if 0xDC80 <= o <= 0xDCFF:  # surrogateescape: one byte that is not valid UTF-8
        return stray_char(o - 0xDC00)
    if o == 0:
        return chr(STRAY_BASE)
    if o == STRAY_BASE or STRAY_BASE + 0x80 <= o <= STRAY_BASE + 0xFF or o & 0xFFFE == 0xFFFE:
        return "".join(stray_char(b) for b in c.encode("utf-8"))
    return c


def main():
    src, dst = sys.argv[1:3]
    text = open(src, "rb").read().decode("utf-8", "surrogateescape")
    out = "".join(editor_form(c) for c in text).encode("utf-8", "surrogatepass")
    open(dst, "wb").write(out)


if __name__ == "__main__":
    main()
