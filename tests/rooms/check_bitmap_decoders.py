#!/usr/bin/env python3
"""Fails when a second bitmap decoder appears outside platform/picture/.

The program decodes Windows bitmaps (".bmp") in one place, the Qt-free
decoder in platform/picture/, which the skin and the logo files share. Any
other file of the program's rooms (app/, search/, bar/, about/, platform/)
that parses a bitmap's headers or hands ".bmp" bytes to Qt's own reader is
reported:

- header parsing: the file signature ('B' then 'M', "BM", 0x4D42) or the
  names of the Windows header structures and fields;
- Qt's reader: a "bmp" format given, in one statement, to QImageReader,
  QImage/QPixmap loading or setFormat. Writing bitmaps (QImageWriter, save)
  is not decoding and passes.

Comments are left out, so a comment may speak of bitmaps freely.

Usage: check_bitmap_decoders.py <source root>
"""

import re
import sys
from pathlib import Path

ROOMS = ("app", "search", "bar", "about", "platform")
DECODER_FOLDER = Path("platform/picture")
CODE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")

COMMENT_OR_STRING = re.compile(
    r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.DOTALL)
HEADER_PARSING = [
    ("the bitmap signature", re.compile(r"'B'[^;{}]{0,80}?'M'")),
    ("the bitmap signature", re.compile(r'"BM"')),
    ("the bitmap signature", re.compile(r"\b0x(?:4d42|424d)\b", re.IGNORECASE)),
    ("a bitmap header structure",
     re.compile(r"\b(?:BITMAP(?:FILE|INFO|V4|V5|CORE)HEADER|bfOffBits|bfType|biBitCount|"
                r"biCompression|biClrUsed)\b")),
]
BMP_FORMAT = re.compile(r'"bmp"', re.IGNORECASE)
QT_READING = re.compile(
    r"\b(?:QImageReader|QImageIOHandler|loadFromData|fromData|setFormat|QImage|QPixmap)\b|"
    r"\.load\s*\(")


def strip_comments(text):
    """The code without its comments; string and character literals stay."""
    return COMMENT_OR_STRING.sub(
        lambda match: "" if match.group(0).startswith("/") else match.group(0), text)


def findings_in(text):
    code = strip_comments(text)
    found = []
    for what, pattern in HEADER_PARSING:
        if pattern.search(code):
            found.append(what)
    for statement in re.split(r"[;{}]", code):
        if (BMP_FORMAT.search(statement) and QT_READING.search(statement)
                and "QImageWriter" not in statement and ".save" not in statement):
            found.append("Qt's bitmap reader")
            break
    return sorted(set(found))


def violations(root):
    root = root.resolve()
    found = []
    for room in ROOMS:
        for path in sorted((root / room).rglob("*")):
            relative = path.relative_to(root)
            if (path.suffix not in CODE_SUFFIXES or not path.is_file()
                    or relative.is_relative_to(DECODER_FOLDER)):
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for what in findings_in(text):
                found.append(f"{relative}: {what}")
    return found


def main(argv):
    if len(argv) != 2:
        print("usage: check_bitmap_decoders.py <source root>", file=sys.stderr)
        return 2
    found = violations(Path(argv[1]))
    for line in found:
        print(line)
    if found:
        print(f"check_bitmap_decoders: {len(found)} finding(s) of bitmap decoding outside "
              f"{DECODER_FOLDER}/; use picture::DecodeBitmap or picture::LoadBitmapFile",
              file=sys.stderr)
        return 1
    print(f"check_bitmap_decoders: bitmaps are decoded only in {DECODER_FOLDER}/")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
