#!/usr/bin/env python3
"""Writes the program's icon from its PNGs (8-bit RGBA, not interlaced).

Usage: make-icon.py <out.ico> <png>...
       make-icon.py --bitmap <out.bmp> <png>

The icon file holds each PNG as a 32-bit bitmap image of the icon with its
mask: the form every Windows and Wine reads. The bitmap is one PNG as a
32-bit bitmap file whose bit fields give alpha, which the program decodes
itself at start.
"""
import struct
import sys
import zlib


def read_png(name):
    data = open(name, 'rb').read()
    width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', data[16:29])
    if (depth, colour, interlace) != (8, 6, 0):
        raise SystemExit(f'{name}: not an 8-bit RGBA PNG without interlace')
    chunks, at = b'', 8
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        if kind == b'IDAT':
            chunks += data[at + 8:at + 8 + length]
        at += 12 + length
    raw, stride, rows, previous = zlib.decompress(chunks), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up, corner = previous[x], previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def icon_image(width, height, rows):
    header = struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''.join(bytes(b for i in range(0, len(row), 4)
                            for b in (row[i + 2], row[i + 1], row[i], row[i + 3])) for row in reversed(rows))
    mask_stride = (width + 31) // 32 * 4
    return header + pixels + bytes(mask_stride * height)


def bitmap_file(width, height, rows):
    # BITMAPV4HEADER: bit fields for red, green, blue and alpha, sRGB.
    masks = (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    info = struct.pack('<IiiHHIIiiII4I4s', 108, width, height, 1, 32, 3, width * height * 4, 2835, 2835, 0, 0,
                       *masks, b'BGRs') + bytes(108 - 60)
    pixels = b''.join(bytes(b for i in range(0, len(row), 4)
                            for b in (row[i + 2], row[i + 1], row[i], row[i + 3])) for row in reversed(rows))
    offset = 14 + len(info)
    return struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset) + info + pixels


def main(target, sources):
    images = [(w, h, icon_image(w, h, rows)) for w, h, rows in map(read_png, sources)]
    header = struct.pack('<HHH', 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, payload = b'', b''
    for width, height, data in images:
        entries += struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        payload += data
    with open(target, 'wb') as out:
        out.write(header + entries + payload)


if __name__ == '__main__':
    if sys.argv[1] == '--bitmap':
        with open(sys.argv[2], 'wb') as out:
            out.write(bitmap_file(*read_png(sys.argv[3])))
    else:
        main(sys.argv[1], sys.argv[2:])
