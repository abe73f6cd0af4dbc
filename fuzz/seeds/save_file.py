#!/usr/bin/env python3
"""Seeds for fuzz_save_file: the first byte picks the mode (even: the save file as it is; odd: four count
bytes for a sound file, then edits of three offset bytes and a value each)."""
import struct

from seedlib import corpus_dir, write_seeds

FIXED = 130636


def edit(offset, value):
    return bytes([offset & 0xFF, (offset >> 8) & 0xFF, (offset >> 16) & 0xFF, value])


def whole_file():
    """A file with no image objects, zoom windows or variables, and the script main.txt."""
    out = bytearray(FIXED + 64 * 38)
    out[37300:37308] = b"main.txt"
    at = 130208
    struct.pack_into("<i", out, at, 0)  # n
    struct.pack_into("<i", out, at + 4, 0)  # z
    struct.pack_into("<i", out, at + 8, 38)  # c
    struct.pack_into("<ii", out, at + 12 + 64 * 38 + 60, 0, 0)  # N, S
    struct.pack_into("<ii", out, len(out) - 268, 1, 1)  # right click and shortcuts usable
    return bytes(out)


SEEDS = {
    "whole": b"\x00" + whole_file(),
    "counts": b"\x01" + bytes([3, 2, 2, 1]),
    "cursor": b"\x01" + bytes([1, 0, 1, 0]) + edit(41020, 4),
    "stack_depth": b"\x01" + bytes([0, 1, 0, 0]) + edit(37412, 100) + edit(37416, 7),
    "bad_count": b"\x01" + bytes([2, 0, 0, 0]) + edit(130208, 3),
}


def main():
    write_seeds(corpus_dir("save_file"), SEEDS)


if __name__ == "__main__":
    main()
