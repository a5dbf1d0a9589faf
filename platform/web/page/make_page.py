#!/usr/bin/python3
"""Puts the page together: the template with the start screen's picture (the
dialog's bitmap, turned into a PNG here), the icon, the page's scripts and the
show's script, each inline, so that one file holds everything."""

import argparse
import base64
import struct
import zlib


def bmp_to_png(bmp: bytes) -> bytes:
    """A 24-bit uncompressed Windows bitmap as an RGB PNG."""
    if bmp[:2] != b"BM":
        raise SystemExit("make_page: the picture is not a bitmap")
    offset = struct.unpack_from("<I", bmp, 10)[0]
    width, height = struct.unpack_from("<ii", bmp, 18)
    bits = struct.unpack_from("<H", bmp, 28)[0]
    compression = struct.unpack_from("<I", bmp, 30)[0]
    if bits != 24 or compression != 0:
        raise SystemExit("make_page: the picture is not a 24-bit uncompressed bitmap")
    bottom_up = height > 0
    height = abs(height)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):
        source = height - 1 - y if bottom_up else y
        row = bmp[offset + source * stride: offset + source * stride + width * 3]
        rgb = bytearray(len(row))
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::3], row[1::3], row[0::3]
        rows.append(b"\0" + bytes(rgb))

    def chunk(kind: bytes, data: bytes) -> bytes:
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def data_url(kind: str, data: bytes) -> str:
    return "data:%s;base64,%s" % (kind, base64.b64encode(data).decode("ascii"))


def inline_script(text: str) -> str:
    # Nothing in a script may close the element it sits in.
    return text.replace("</script", "<\\/script")


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--template", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--js", nargs="+", required=True)
    parser.add_argument("--picture", required=True)
    parser.add_argument("--icon", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    with open(args.template, encoding="utf-8") as f:
        page = f.read()
    with open(args.picture, "rb") as f:
        picture = data_url("image/png", bmp_to_png(f.read()))
    with open(args.icon, "rb") as f:
        icon = data_url("image/png", f.read())
    scripts = []
    for path in args.js:
        with open(path, encoding="utf-8") as f:
            scripts.append(inline_script(f.read()))
    with open(args.script, encoding="utf-8") as f:
        show = inline_script(f.read())

    for key, value in (("@ICON@", icon), ("@PICTURE@", picture),
                       ("@PAGE_SCRIPT@", "\n".join(scripts)), ("@SHOW_SCRIPT@", show)):
        if key not in page:
            raise SystemExit("make_page: the template has no " + key)
        page = page.replace(key, value)
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
