#!/usr/bin/env python3
"""Seeds for fuzz_movie_ini: the first byte picks the display options the file is read over (bit 0
windowed, 1 wide, 2-3 window size, 4 filter, 5 animation skip); the rest is movie.ini, five 32-bit
little-endian values."""
import struct

import seedlib


def ini(*values):
    return struct.pack("<5i", *values)


SEEDS = {
    "defaults": b"\x01" + ini(0, 0, 2, 0, 0),
    "full_screen_wide": b"\x00" + ini(1, 1, 1, 1, 1),
    "small_window": b"\x3d" + ini(7, 2, 0, 0, 1),
    "out_of_list": b"\x15" + ini(-1, 3, -2, 2, 0x7FFFFFFF),
    "short": b"\x01" + ini(0, 0, 2, 0, 0)[:19],
    "longer": b"\x01" + ini(0, 1, 2, 1, 0) + b"extra bytes",
    "empty": b"\x01",
}


def main():
    seedlib.write_seeds(seedlib.corpus_dir("movie_ini"), SEEDS, ".ini")


if __name__ == "__main__":
    main()
