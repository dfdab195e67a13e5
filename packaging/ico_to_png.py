#!/usr/bin/env python3
"""Writes each image of an .ico file as a PNG, for the icon theme of the Linux package.

  ico_to_png.py ICON.ico OUTPUT_DIR     writes OUTPUT_DIR/<size>.png for every size the icon holds

Images stored as PNG are copied as they are; 32-bit DIB images are turned into PNG. Standard library only.
"""
import os
import struct
import sys
import zlib


def png(width, height, rgba_rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    raw = b''.join(b'\x00' + row for row in rgba_rows)
    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')


def dib_to_png(data):
    size, width, double_height, planes, bits = struct.unpack_from('<IiiHH', data, 0)
    height = double_height // 2
    if bits != 32:
        raise ValueError(f'only 32-bit images are handled, not {bits}-bit')
    pixels = data[size:size + width * height * 4]
    rows = []
    for y in range(height - 1, -1, -1):  # stored bottom-up
        row = bytearray()
        for x in range(width):
            b, g, r, a = pixels[(y * width + x) * 4:(y * width + x) * 4 + 4]
            row += bytes((r, g, b, a))
        rows.append(bytes(row))
    return png(width, height, rows)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], 'rb') as f:
        ico = f.read()
    reserved, kind, count = struct.unpack_from('<HHH', ico, 0)
    if reserved != 0 or kind != 1:
        raise ValueError('not an .ico file')
    os.makedirs(sys.argv[2], exist_ok=True)
    for i in range(count):
        w, h, _, _, _, _, length, offset = struct.unpack_from('<BBBBHHII', ico, 6 + 16 * i)
        image = ico[offset:offset + length]
        size = w or 256
        out = image if image.startswith(b'\x89PNG') else dib_to_png(image)
        with open(os.path.join(sys.argv[2], f'{size}.png'), 'wb') as f:
            f.write(out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
