#!/usr/bin/env python3
"""Draws the Quorvel icon and writes it as quorvel.ico.

The image is a teal rounded square holding a white ring with a tail, a
plain "Q". Each size is drawn from the same shapes with 4x4 supersampling
and stored as a 32-bit BGRA bitmap with its AND mask.

    python3 resources/make_icon.py resources/quorvel.ico
"""

import math
import struct
import sys

SIZES = (48, 32, 16)
SAMPLES = 4


def inside_rounded_square(x, y):
    corner = 0.22
    dx = max(abs(x - 0.5) - (0.5 - corner), 0.0)
    dy = max(abs(y - 0.5) - (0.5 - corner), 0.0)
    return dx * dx + dy * dy <= corner * corner


def inside_ring(x, y):
    distance = math.hypot(x - 0.47, y - 0.47)
    return 0.19 <= distance <= 0.31


def inside_tail(x, y):
    # A bar from the ring's lower right towards the corner.
    ax, ay, bx, by = 0.58, 0.58, 0.80, 0.80
    vx, vy = bx - ax, by - ay
    t = ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(x - (ax + t * vx), y - (ay + t * vy)) <= 0.065


def shade(x, y):
    """Colour (r, g, b, a) of the point (x, y) of the unit square."""
    if not inside_rounded_square(x, y):
        return (0, 0, 0, 0)
    if inside_ring(x, y) or inside_tail(x, y):
        return (250, 250, 245, 255)
    top = (22, 160, 150)
    bottom = (10, 82, 110)
    return tuple(round(a + (b - a) * y) for a, b in zip(top, bottom)) + (255,)


def pixel(size, column, row):
    total = [0, 0, 0, 0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (column + (sx + 0.5) / SAMPLES) / size
            y = (row + (sy + 0.5) / SAMPLES) / size
            r, g, b, a = shade(x, y)
            total[0] += r * a
            total[1] += g * a
            total[2] += b * a
            total[3] += a
    alpha = total[3] / (SAMPLES * SAMPLES)
    if total[3] == 0:
        return (0, 0, 0, 0)
    return tuple(round(c / total[3]) for c in total[:3]) + (round(alpha),)


def bitmap(size):
    """BITMAPINFOHEADER, bottom-up BGRA rows and the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         size * size * 4, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for row in reversed(range(size)):
        mask_row = bytearray(mask_stride)
        for column in range(size):
            r, g, b, a = pixel(size, column, row)
            colour += bytes((b, g, r, a))
            if a == 0:
                mask_row[column // 8] |= 0x80 >> (column % 8)
        mask += mask_row
    return header + bytes(colour) + bytes(mask)


def icon():
    images = [bitmap(size) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32,
                           len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUTPUT.ico")
    with open(sys.argv[1], "wb") as f:
        f.write(icon())


if __name__ == "__main__":
    main()
