#!/usr/bin/env python3
"""Independent GB18030 reference for test_codepage, built on Python's own "gb18030" codec.

usage: gb18030_oracle.py MODE IN OUT
  encode  IN is UTF-8 text, OUT its GB18030 bytes (strict: fails on anything unencodable)
  decode  IN is GB18030 bytes, OUT the UTF-8 text (strict: fails on any invalid byte)
  editor  IN is any bytes, OUT the editor's form of them: each character as UTF-8, each byte at
          which no character starts as the character U+10FE00 + byte and a zero byte as U+10FE00,
          decoding going on at the next byte; the characters U+10FE00 and U+10FE80..U+10FEFF
          and the non-characters U+FFFE, U+FFFF of every plane are held as the stray bytes of
          their four-byte codes

Python's codec implements GB18030-2000. The program uses GB18030-2022, which (with the 2005
edition) exchanges the code points of 19 pairs of characters: each pair below swaps places in
the mapping (a code that Python decodes to one decodes to the other in 2022, and the same for
encoding). Everything else must agree exactly.
"""
import codecs
import sys

SWAPS_2022 = [
    (0x1E3F, 0xE7C7),  # 2005: 0xA8BC <-> U+1E3F, 0x8135F437 <-> U+E7C7
    # 2022: vertical forms now on their two-byte codes, the PUA code points on the four-byte ones
    (0xFE10, 0xE78D), (0xFE11, 0xE78F), (0xFE12, 0xE78E), (0xFE13, 0xE790), (0xFE14, 0xE791),
    (0xFE15, 0xE792), (0xFE16, 0xE793), (0xFE17, 0xE794), (0xFE18, 0xE795), (0xFE19, 0xE796),
    # 2022: CJK components on 0xFE59, 0xFE61, ... ; the PUA code points on 0x82359037 ...
    (0x9FB4, 0xE81E), (0x9FB5, 0xE826), (0x9FB6, 0xE82B), (0x9FB7, 0xE82C),
    (0x9FB8, 0xE832), (0x9FB9, 0xE843), (0x9FBA, 0xE854), (0x9FBB, 0xE864),
]
SWAP = {}
for a, b in SWAPS_2022:
    SWAP[a] = b
    SWAP[b] = a


def stray(err):
    # One undecodable byte becomes a lone surrogate (written back raw by surrogateescape);
    # decoding resumes at the very next byte.
    return chr(0xDC00 + err.object[err.start]), err.start + 1


codecs.register_error("gb18030-oracle-stray", stray)


STRAY_BASE = 0x10FE00


def stray_char(b):
    return chr(STRAY_BASE + b) if b >= 0x80 else chr(b)


def editor_form(c):
    o = ord(c)
    if 0xDC80 <= o <= 0xDCFF:
        return stray_char(o - 0xDC00)
    if o == 0:
        return chr(STRAY_BASE)
    if o == STRAY_BASE or STRAY_BASE + 0x80 <= o <= STRAY_BASE + 0xFF or o & 0xFFFE == 0xFFFE:
        return "".join(stray_char(b) for b in c.encode("gb18030"))
    return c


def main():
    mode, src, dst = sys.argv[1:4]
    data = open(src, "rb").read()
    if mode == "encode":
        out = data.decode("utf-8").translate(SWAP).encode("gb18030")
    elif mode == "decode":
        out = data.decode("gb18030").translate(SWAP).encode("utf-8")
    elif mode == "editor":
        text = data.decode("gb18030", "gb18030-oracle-stray").translate(SWAP)
        out = "".join(editor_form(c) for c in text).encode("utf-8")
    else:
        sys.exit("unknown mode " + mode)
    open(dst, "wb").write(out)


if __name__ == "__main__":
    main()
