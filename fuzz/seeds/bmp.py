#!/usr/bin/env python3
"""Writes the seed BMPs for fuzz_bmp into fuzz/corpus/bmp/: every layout the reader accepts, a few it refuses."""
import struct
import sys

import seedlib

OUT = sys.argv[1] if len(sys.argv) > 1 else seedlib.corpus_dir("bmp")


def bmp(width, height, bits, alpha=False, offset_extra=0):
    if bits == 32:
        row = width * 4
    else:
        row = ((width * bits + 31) // 32) * 4
    palette = (1 << bits) * 4 if bits <= 8 else 0
    offset = 54 + palette + offset_extra
    pixels = bytearray()
    for y in range(height):
        line = bytearray()
        for x in range(width):
            if bits == 24:
                line += bytes(((x * 7 + y) & 255, (x * 11) & 255, (y * 13) & 255))
            elif bits == 32:
                line += bytes(((x * 7 + y) & 255, (x * 11) & 255, (y * 13) & 255, (x * 29 + y) & 255))
            else:
                pass
        line += bytes(row - len(line))
        pixels += line
    plane = bytes((x * 3 + y * 5) & 255 for y in range(height) for x in range(width)) if alpha else b""
    body = bytes(palette + offset_extra) + bytes(pixels) + plane
    size = 54 + len(body)
    header = struct.pack("<2sIHHI", b"BM", size, 1 if alpha else 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, row * height, 2835, 2835, 0, 0)
    return header + info + body


SEEDS = {
    "24bit_5x3.bmp": bmp(5, 3, 24),
    "24bit_alpha_5x3.bmp": bmp(5, 3, 24, alpha=True),
    "24bit_1x1.bmp": bmp(1, 1, 24),
    "24bit_alpha_7x4_gap.bmp": bmp(7, 4, 24, alpha=True, offset_extra=6),
    "32bit_3x4.bmp": bmp(3, 4, 32),
    "32bit_16x2.bmp": bmp(16, 2, 32),
    "8bit_palette_4x4.bmp": bmp(4, 4, 8),
}


def main():
    seedlib.write_seeds(OUT, SEEDS)


if __name__ == "__main__":
    main()
