#!/usr/bin/env python3
"""Saves a part of an X screen dump (XWD, as Xvfb keeps its screen with -fbdir) as PNG.

    xwd_to_png.py SCREEN.xwd OUT.png [X Y WIDTH HEIGHT]

Only what Xvfb writes is read: ZPixmap, 24 or 32 bits per pixel, true colour.
Python's standard library only, so that CI needs no image tools. Exits with
status 3, writing nothing, when the area holds fewer than 16 colours: a
window that is not painted yet (all black, or the desktop alone) is no picture.
"""
import struct
import sys
import zlib


def read_xwd(path):
    data = open(path, "rb").read()
    header_size = struct.unpack(">I", data[:4])[0]
    # The header is 25 CARD32 fields, big-endian; the byte order of the
    # pixels is its own field.
    (header_size, version, pixmap_format, depth, width, height, _xoffset, byte_order, _unit,
     _bit_order, _pad, bits_per_pixel, bytes_per_line, visual_class, red_mask, green_mask,
     blue_mask, _bits_per_rgb, _colormap_entries, ncolors, _ww, _wh, _wx, _wy,
     _border) = struct.unpack(">25I", data[:100])
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32) or visual_class not in (4, 5):
        sys.exit(f"{path}: not a true-colour ZPixmap XWD file as Xvfb writes it")
    pixels = header_size + ncolors * 12
    return data, pixels, width, height, bits_per_pixel // 8, bytes_per_line, byte_order, (red_mask, green_mask, blue_mask)


def shift_of(mask):
    s = 0
    while mask and not mask & 1:
        mask >>= 1
        s += 1
    return s


def main():
    if len(sys.argv) not in (3, 7):
        sys.exit(__doc__)
    data, start, width, height, bpp, stride, byte_order, masks = read_xwd(sys.argv[1])
    x, y, w, h = (int(v) for v in sys.argv[3:7]) if len(sys.argv) == 7 else (0, 0, width, height)
    x, y = max(0, x), max(0, y)
    w, h = min(w, width - x), min(h, height - y)
    if w <= 0 or h <= 0:
        sys.exit("the area lies outside the screen")
    order = "big" if byte_order else "little"
    shifts = [shift_of(m) for m in masks]
    rows = []
    colours = set()
    for row in range(y, y + h):
        line = bytearray(b"\0")  # filter: none
        base = start + row * stride
        for col in range(x, x + w):
            at = base + col * bpp
            value = int.from_bytes(data[at:at + bpp], order)
            pixel = bytes(((value & m) >> s) & 0xFF for m, s in zip(masks, shifts))
            line += pixel
            if len(colours) < 16:
                colours.add(pixel)
        rows.append(bytes(line))
    if len(colours) < 16:
        sys.exit(3)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    open(sys.argv[2], "wb").write(png)


if __name__ == "__main__":
    main()
