#!/usr/bin/python3
"""Writes twelve small line animations, one per slot of the show, into a folder.

Slot n is a regular polygon of n + 3 corners with a diagonal through it, on a
256 x 256 canvas, so a captured frame shows at a glance which slots are drawn.
"""
import math
import struct
import sys

NAMES = [
    "ANIMS_FARLITET", "ANIMS_GETEN", "ANIMS_BRASMOLOGO", "ANIMS_NAKENTJEJ",
    "ANIMS_KATT", "ANIMS_BLOMMA", "ANIMS_BAA", "ANIMS_VOSTREL",
    "ANIMS_ADEMOBY", "ANIMS_CREDITS", "ANIMS_GREETS", "ANIMS_BRASMO",
]
STROKE_END, FRAME_END = -2, -1


def animation(corners):
    ring = []
    for i in range(corners + 1):
        angle = 2 * math.pi * i / corners
        ring += [round(128 + 100 * math.sin(angle)), round(128 - 100 * math.cos(angle))]
    body = ring + [STROKE_END, 28, 128, 228, 128, FRAME_END, FRAME_END]
    header = struct.pack("<3i", 32, 256, 256) + bytes(12) + struct.pack("<d", 1.0)
    return header + struct.pack("<%di" % len(body), *body)


def main(folder):
    for slot, name in enumerate(NAMES):
        with open("%s/%s" % (folder, name), "wb") as out:
            out.write(animation(slot + 3))


if __name__ == "__main__":
    main(sys.argv[1])
