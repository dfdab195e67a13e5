#!/usr/bin/env python3
"""Draws the program's four icons and writes them as .ico files, with nothing but the standard library.

  a.ico  the program's own icon: a clock face on a blue rim
  b.ico  the tray icon: a bold clock that stays readable at 16 px
  c.ico  a power symbol
  d.ico  a gear with a tick: the to-do task

Each file holds one image of 128, 64, 48, 32 and 16 pixels, 32 bits per pixel. The two large ones are stored as
PNG to keep the program small; the others as the classic DIB with an AND mask, which every Windows reads.
The art is shapes given as signed distances, so every size is drawn from the same description and anti-aliased
by the distance itself. Usage: make_icons.py OUTPUT_DIR
"""
import math
import os
import struct
import sys
import zlib

SIZES = (128, 64, 48, 32, 16)
PNG_SIZES = (128, 64)

# --- shapes: each gives the signed distance (in icon units, 0..1 across the icon) from a point to its edge ---


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def segment(ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def d(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2

    return d


def arc(cx, cy, r, width, gap_centre, gap_half):
    """A ring with a gap (angles in radians, 0 pointing right, growing clockwise on screen), round ends."""
    ends = [(cx + r * math.cos(gap_centre + s * gap_half), cy + r * math.sin(gap_centre + s * gap_half)) for s in (-1, 1)]

    def d(x, y):
        angle = math.atan2(y - cy, x - cx)
        off = (angle - gap_centre + math.pi) % (2 * math.pi) - math.pi
        if abs(off) < gap_half:
            return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width / 2
        return abs(math.hypot(x - cx, y - cy) - r) - width / 2

    return d


def gear(cx, cy, r_root, r_tip, teeth, hole):
    def d(x, y):
        dist = math.hypot(x - cx, y - cy)
        angle = math.atan2(y - cy, x - cx)
        phase = (angle * teeth / (2 * math.pi)) % 1.0
        # Trapezoid teeth: flat top over 40% of the pitch, slopes over 20% each side.
        tooth = max(0.0, min(1.0, (0.5 - abs(phase - 0.5)) / 0.2 - 0.5))
        outer = dist - (r_root + (r_tip - r_root) * tooth)
        return max(outer, hole - dist)

    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


# --- drawing ---


def render(layers, size):
    """layers: (shape, (r, g, b, a)) painted in order. Gives rows of RGBA bytes, top row first."""
    pixels = []
    for row in range(size):
        y = (row + 0.5) / size
        line = bytearray()
        for col in range(size):
            x = (col + 0.5) / size
            r = g = b = a = 0.0
            for shape, (lr, lg, lb, la) in layers:
                coverage = max(0.0, min(1.0, 0.5 - shape(x, y) * size))
                if coverage <= 0:
                    continue
                alpha = coverage * la / 255.0
                # Source over, in premultiplied terms.
                r = lr * alpha + r * (1 - alpha)
                g = lg * alpha + g * (1 - alpha)
                b = lb * alpha + b * (1 - alpha)
                a = alpha + a * (1 - alpha)
            if a > 0:
                line += bytes((round(r / a), round(g / a), round(b / a), round(a * 255)))
            else:
                line += bytes(4)
        pixels.append(bytes(line))
    return pixels


def hands(cx, cy, hour_len, minute_len, hour_w, minute_w, hour_angle, minute_angle):
    def tip(length, degrees):
        rad = math.radians(degrees - 90)
        return cx + length * math.cos(rad), cy + length * math.sin(rad)

    hx, hy = tip(hour_len, hour_angle)
    mx, my = tip(minute_len, minute_angle)
    return segment(cx, cy, hx, hy, hour_w), segment(cx, cy, mx, my, minute_w)


BLUE = (31, 94, 168, 255)
DARK_BLUE = (18, 52, 99, 255)
WHITE = (250, 251, 253, 255)
INK = (34, 40, 49, 255)
RED = (214, 48, 49, 255)
GREEN = (39, 145, 72, 255)
SHADOW = (0, 0, 0, 60)


def icon_a(size):
    """The program's icon: a clock at ten past ten, a blue rim, hour ticks where there is room for them."""
    layers = [
        (circle(0.5, 0.52, 0.47), SHADOW),
        (circle(0.5, 0.5, 0.47), BLUE),
        (circle(0.5, 0.5, 0.38), WHITE),
    ]
    if size >= 32:
        for h in range(12):
            rad = math.radians(h * 30)
            long_tick = h % 3 == 0
            inner = 0.29 if long_tick else 0.32
            w = 0.035 if long_tick else 0.02
            layers.append((segment(0.5 + inner * math.sin(rad), 0.5 - inner * math.cos(rad),
                                   0.5 + 0.35 * math.sin(rad), 0.5 - 0.35 * math.cos(rad), w), INK))
    hour, minute = hands(0.5, 0.5, 0.19, 0.28, 0.06 if size >= 32 else 0.09, 0.04 if size >= 32 else 0.07, 305, 60)
    layers += [(hour, INK), (minute, INK), (circle(0.5, 0.5, 0.045 if size >= 32 else 0.07), RED)]
    return layers


def icon_b(size):
    """The tray's clock: fewer, bolder shapes, white on blue, so it reads on any taskbar at 16 px."""
    hour, minute = hands(0.5, 0.5, 0.2, 0.3, 0.11, 0.09, 300, 0)
    return [
        (circle(0.5, 0.5, 0.48), DARK_BLUE),
        (ring(0.5, 0.5, 0.4, 0.07), WHITE),
        (hour, WHITE),
        (minute, WHITE),
        (circle(0.5, 0.5, 0.07), RED),
    ]


def icon_c(size):
    """A power symbol in white on a red disc."""
    return [
        (circle(0.5, 0.52, 0.47), SHADOW),
        (circle(0.5, 0.5, 0.47), RED),
        (arc(0.5, 0.53, 0.25, 0.09 if size >= 32 else 0.12, -math.pi / 2, math.radians(38)), WHITE),
        (segment(0.5, 0.2, 0.5, 0.5, 0.09 if size >= 32 else 0.12), WHITE),
    ]


def icon_d(size):
    """A gear with a tick across it: the job done at the target time."""
    return [
        (gear(0.5, 0.5, 0.36, 0.47, 8, 0.0), SHADOW),
        (gear(0.5, 0.48, 0.36, 0.47, 8, 0.0), GREEN),
        (circle(0.5, 0.48, 0.25), WHITE),
        (union(segment(0.36, 0.49, 0.46, 0.59, 0.08 if size >= 32 else 0.11),
               segment(0.46, 0.59, 0.65, 0.37, 0.08 if size >= 32 else 0.11)), GREEN),
    ]


# --- file formats ---


def png(rows, size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(rows, size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    for row in reversed(rows):  # bottom-up
        for i in range(0, len(row), 4):
            r, g, b, a = row[i:i + 4]
            colour += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for col in range(size):
            if row[col * 4 + 3] == 0:
                bits[col // 8] |= 0x80 >> (col % 8)
        mask += bits
    return header + bytes(colour) + bytes(mask)


def ico(images):
    """images: (size, bytes) pairs."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    directory, data = b"", b""
    for size, blob in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return out + directory + data


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for name, art in (("a", icon_a), ("b", icon_b), ("c", icon_c), ("d", icon_d)):
        images = []
        for size in SIZES:
            rows = render(art(size), size)
            images.append((size, png(rows, size) if size in PNG_SIZES else dib(rows, size)))
        path = os.path.join(out_dir, name + ".ico")
        with open(path, "wb") as f:
            f.write(ico(images))
        print(f"{path}: {', '.join(str(s) for s in SIZES)} px")


if __name__ == "__main__":
    main()
