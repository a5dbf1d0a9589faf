#!/usr/bin/env python3
"""Frames of the show captured offline at telling moments: the colours sit where
the choreography puts them. The checks look at colour and place only, not at the
drawings' shapes, so they hold for the show's drawings and for test fixtures.

usage: scenes_frames.py CAPTURE-EXECUTABLE WORK-DIR
"""
import os
import struct
import subprocess
import sys
import zlib

WIDTH, HEIGHT = 640, 480


def pattern_ms(p):
    return p * 16000.0 / 7.0


def read_png(path):
    """RGB pixels of an 8-bit truecolour PNG as a list of rows of (r, g, b)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 2), "expected 8-bit RGB"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = previous[i]
            c = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * 3:x * 3 + 3]) for x in range(width)])
        previous = line
    return rows


def where(rows, test):
    """Count and centroid (as fractions of width and height) of the pixels passing test."""
    n = sx = sy = 0
    for y, row in enumerate(rows):
        for x, pixel in enumerate(row):
            if test(*pixel):
                n += 1
                sx += x
                sy += y
    if n == 0:
        return 0, None
    return n, (sx / n / WIDTH, sy / n / HEIGHT)


def white(r, g, b):
    return r > 200 and g > 200 and b > 200


def grey(r, g, b):
    return 60 < r < 200 and abs(r - g) < 10 and abs(r - b) < 10


def logo_blue(r, g, b):  # (0.3, 0.3, 1.0)
    return b > 200 and 50 < r < 110 and 50 < g < 110


def katt_blue(r, g, b):  # (0.5, 0.5, 1.0)
    return b > 200 and 100 < r < 160 and 100 < g < 160


def magenta(r, g, b):  # (1, 0, 1)
    return r > 200 and b > 200 and g < 60


def faint_green(r, g, b):  # (0.15, 1, 0.15) at alpha 0.1
    return 15 <= g <= 40 and r < 10 and b < 10


def any_light(r, g, b):
    return r or g or b


def inside(centre, left, right, top, bottom):
    return centre is not None and left <= centre[0] <= right and top <= centre[1] <= bottom


# (pattern, what must be seen, checks of (name, colour test, minimum pixels, box or None))
# Boxes are (left, right, top, bottom) for the centroid, as fractions of the frame.
CASES = [
    (0.5, "the first figure fading in at the right, half transparent",
     [("grey", grey, 30, (0.55, 0.95, 0.5, 0.95))]),
    (2.3, "the blue logo in the middle, the white figure circling at the left",
     [("logo blue", logo_blue, 30, (0.35, 0.65, 0.35, 0.75)), ("white", white, 30, (0.05, 0.45, 0.2, 0.7))]),
    (3.5, "the shaking drawing in the middle",
     [("katt blue", katt_blue, 30, (0.3, 0.7, 0.3, 0.7))]),
    (4.75, "the magenta drawing in the middle, the backdrop still almost black",
     [("magenta", magenta, 30, (0.3, 0.7, 0.3, 0.7))]),
    (14.0, "the title at the upper right over the faint green backdrop",
     [("white", white, 30, None), ("faint green", faint_green, 50, None)]),
    (24.0, "nothing but black", [("any light", any_light, 0, None)]),
]


def main():
    capture, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    failures = []
    for pattern, what, checks in CASES:
        out = os.path.join(work, "p%05.2f.png" % pattern)
        subprocess.run([capture, "--at", "%.6f" % pattern_ms(pattern), "--size", "%dx%d" % (WIDTH, HEIGHT),
                        "--out", out], check=True, stdout=subprocess.DEVNULL)
        rows = read_png(out)
        for name, test, minimum, box in checks:
            n, centre = where(rows, test)
            ok = n >= minimum if minimum else n == 0
            if ok and box is not None:
                ok = inside(centre, *box)
            print("P %5.2f %-10s %6d px centre %s %s" % (pattern, name, n,
                  "-" if centre is None else "(%.2f, %.2f)" % centre, "ok" if ok else "WRONG"))
            if not ok:
                failures.append("P %.2f (%s): %s" % (pattern, what, name))
    # Half transparent: only where strokes cross does the white add up.
    rows = read_png(os.path.join(work, "p00.50.png"))
    n_grey, n_white = where(rows, grey)[0], where(rows, white)[0]
    print("P  0.50 white where strokes cross: %d px against %d grey" % (n_white, n_grey))
    if n_white * 10 > n_grey:
        failures.append("P 0.50: the first figure is not half transparent")
    # The title: its white lies in the upper right quadrant at P = 14.
    rows = read_png(os.path.join(work, "p14.00.png"))
    n, centre = where([row[WIDTH // 2:] for row in rows[:HEIGHT // 2]], white)
    print("P 14.00 title in the upper right quadrant: %d px" % n)
    if n < 30:
        failures.append("P 14.00: no title in the upper right quadrant")
    for failure in failures:
        print("WRONG:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
