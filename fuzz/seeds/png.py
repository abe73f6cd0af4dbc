#!/usr/bin/env python3
"""Writes the seed PNGs for fuzz_png into fuzz/corpus/png/: every colour type and bit depth, tRNS, interlacing."""
import struct
import sys
import zlib

import seedlib

OUT = sys.argv[1] if len(sys.argv) > 1 else seedlib.corpus_dir("png")

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def sample(x, y, c, depth):
    v = x * 37 + y * 91 + c * 53
    return v & ((1 << depth) - 1)


def pack_row(pixels, depth):
    """pixels: list of sample tuples; returns the packed bytes of one row."""
    out = bytearray()
    acc = 0
    bits = 0
    for px in pixels:
        for v in px:
            if depth == 16:
                out += struct.pack(">H", v)
            elif depth == 8:
                out.append(v)
            else:
                acc = (acc << depth) | v
                bits += depth
                if bits == 8:
                    out.append(acc)
                    acc = bits = 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def png(width, height, colour, depth, interlace=False, trns=False, extra=b""):
    ch = CHANNELS[colour]
    image = [[tuple(sample(x, y, c, depth) for c in range(ch)) for x in range(width)] for y in range(height)]
    raw = bytearray()
    if interlace:
        for x0, y0, dx, dy in ADAM7:
            for y in range(y0, height, dy):
                row = [image[y][x] for x in range(x0, width, dx)]
                if row:
                    raw += b"\x00" + pack_row(row, depth)
    else:
        for y in range(height):
            raw += b"\x00" + pack_row(image[y], depth)
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlace else 0))
    out += extra
    if colour == 3:
        out += chunk(b"PLTE", bytes((i * 40 + 3) & 255 for i in range(3 << depth)))
        if trns:
            out += chunk(b"tRNS", bytes(i * 16 & 255 for i in range(1 << depth)))
    elif trns and colour in (0, 2):
        out += chunk(b"tRNS", bytes(2 * ch))
    out += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += chunk(b"IEND", b"")
    return out


def main():
    seeds = {}
    for colour, depths in ((0, (1, 2, 4, 8, 16)), (2, (8, 16)), (3, (1, 2, 4, 8)), (4, (8, 16)), (6, (8, 16))):
        for depth in depths:
            seeds["c%d_d%d.png" % (colour, depth)] = png(5, 3, colour, depth)
    seeds["c6_d8_interlaced.png"] = png(11, 9, 6, 8, interlace=True)
    seeds["c0_d1_interlaced.png"] = png(11, 9, 0, 1, interlace=True)
    seeds["c3_d4_trns_interlaced.png"] = png(9, 9, 3, 4, interlace=True, trns=True)
    seeds["c3_d8_trns.png"] = png(4, 4, 3, 8, trns=True)
    seeds["c2_d16_trns.png"] = png(4, 4, 2, 16, trns=True)
    seeds["c6_d8_text.png"] = png(3, 3, 6, 8, extra=chunk(b"tEXt", b"Comment\x00seed") + chunk(b"gAMA", struct.pack(">I", 45455)))
    seedlib.write_seeds(OUT, seeds)


if __name__ == "__main__":
    main()
