#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Norvane icon: one drawing, written out as the Windows icon group
(32x32 and 16x16, 16 colours), as PNG at any size and as SVG.

The drawing is a list of shapes in a 0..1 square, painted in order; a pixel
takes the colour of the last shape that holds its centre. Every colour is
one of the 16 standard colours, so the icon needs no dithering.

    draw_icon.py --ico res/icon/norvane.ico
    draw_icon.py --png 48 norvane-48.png
    draw_icon.py --svg norvane.svg
"""
import argparse
import struct
import zlib

# The 16-colour palette, in the order the icon's colour table holds it.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, NAVY, TEAL, SILVER, GRAY, YELLOW, BLUE, AQUA, WHITE = 0, 4, 6, 7, 8, 11, 12, 14, 15

# (kind, colour, geometry): rect x0 y0 x1 y1, circle cx cy r, polygon points.
SHAPES = [
    ("rect", NAVY, (0.03, 0.09, 0.97, 0.91)),         # the print's edge
    ("rect", WHITE, (0.09, 0.16, 0.91, 0.84)),        # its white border
    ("rect", AQUA, (0.16, 0.22, 0.84, 0.62)),         # sky
    ("circle", YELLOW, (0.66, 0.34, 0.08)),           # low sun
    ("polygon", NAVY, [(0.16, 0.62), (0.16, 0.46), (0.34, 0.28), (0.50, 0.46), (0.56, 0.40),
                       (0.72, 0.56), (0.84, 0.50), (0.84, 0.62)]),  # fjord walls
    ("rect", BLUE, (0.16, 0.56, 0.84, 0.62)),         # water
    ("rect", GRAY, (0.16, 0.69, 0.66, 0.74)),         # the caption's lines
    ("rect", SILVER, (0.16, 0.77, 0.52, 0.80)),
]


def inside(shape, x, y):
    kind, _, g = shape
    if kind == "rect":
        return g[0] <= x < g[2] and g[1] <= y < g[3]
    if kind == "circle":
        return (x - g[0]) ** 2 + (y - g[1]) ** 2 <= g[2] ** 2
    # polygon: even-odd rule
    hit = False
    pts = g
    for i in range(len(pts)):
        (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
        if (y0 > y) != (y1 > y) and x < (x1 - x0) * (y - y0) / (y1 - y0) + x0:
            hit = not hit
    return hit


def raster(size):
    """Rows of palette indices, None for transparent."""
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            x, y = (i + 0.5) / size, (j + 0.5) / size
            colour = None
            for shape in SHAPES:
                if inside(shape, x, y):
                    colour = shape[1]
            row.append(colour)
        rows.append(row)
    return rows


def ico_image(size):
    rows = raster(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    xor_stride = ((size * 4 + 31) // 32) * 4
    and_stride = ((size + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for i, c in enumerate(row):
            value = 0 if c is None else c
            line[i // 2] |= value << (4 if i % 2 == 0 else 0)
            if c is None:
                bits[i // 8] |= 0x80 >> (i % 8)
        xor += line
        mask += bits
    return header + palette + bytes(xor) + bytes(mask)


def write_ico(path):
    images = [(32, ico_image(32)), (16, ico_image(16))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(path, "wb") as f:
        f.write(out)


def write_png(path, size):
    raw = bytearray()
    for row in raster(size):
        raw.append(0)
        for c in row:
            raw += bytes((0, 0, 0, 0)) if c is None else bytes(PALETTE[c] + (255,))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_svg(path):
    def colour(c):
        return "#%02x%02x%02x" % PALETTE[c]

    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 1 1">']
    for kind, c, g in SHAPES:
        if kind == "rect":
            parts.append('  <rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>'
                         % (g[0], g[1], g[2] - g[0], g[3] - g[1], colour(c)))
        elif kind == "circle":
            parts.append('  <circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (g[0], g[1], g[2], colour(c)))
        else:
            points = " ".join("%g,%g" % p for p in g)
            parts.append('  <polygon points="%s" fill="%s"/>' % (points, colour(c)))
    parts.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(parts) + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--ico", metavar="FILE")
    ap.add_argument("--png", nargs=2, metavar=("SIZE", "FILE"))
    ap.add_argument("--svg", metavar="FILE")
    args = ap.parse_args()
    if args.ico:
        write_ico(args.ico)
    if args.png:
        write_png(args.png[1], int(args.png[0]))
    if args.svg:
        write_svg(args.svg)


if __name__ == "__main__":
    main()
