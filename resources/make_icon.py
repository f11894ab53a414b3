#!/usr/bin/env python3
"""Draws the Quorvel icon and writes it as quorvel.ico.

The image is a teal rounded square holding a white ring with a tail, a
plain "Q". Each size is drawn from the same shapes with 4x4 supersampling.
The 256-pixel image is stored as a PNG, as Windows expects at that size;
the smaller ones as 32-bit BGRA bitmaps with their AND masks.

    python3 resources/make_icon.py resources/quorvel.ico
"""

import math
import struct
import sys
import zlib

SIZES = (256, 48, 32, 16)
PNG_SIZE = 256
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


def png_chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body +
            struct.pack(">I", zlib.crc32(kind + body)))


def png(size):
    """An RGBA PNG, each row filtered against its left neighbour."""
    rows = bytearray()
    for row in range(size):
        previous = (0, 0, 0, 0)
        rows.append(1)  # filter type Sub
        for column in range(size):
            current = pixel(size, column, row)
            rows += bytes((c - p) % 256 for c, p in zip(current, previous))
            previous = current
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
            png_chunk(b"IEND", b""))


def icon():
    images = [png(size) if size == PNG_SIZE else bitmap(size)
              for size in SIZES]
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
