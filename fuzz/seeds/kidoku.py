#!/usr/bin/env python3
"""Seeds for fuzz_kidoku: kidoku.dat files. The target takes the first byte (the first count's low byte,
always 0 in a real file) as the key of the names, so these seeds use key 0: names as they are."""
import struct

from seedlib import corpus_dir, write_seeds


def entry(name, pages, choices, first):
    return (struct.pack("<i", len(pages)) + bytes(pages) + struct.pack("<i", len(choices)) + bytes(choices) +
            struct.pack("<i", first) + name.encode("cp932").ljust(32, b"\0")[:32])


def kidoku(entries):
    return struct.pack("<ii", 0, len(entries)) + b"".join(entries)


SEEDS = {
    "matching": kidoku([entry("main.txt", [1, 0, 1], [0, 1], 0), entry("side.txt", [1], [], 3)]),
    "changed_counts": kidoku([entry("MAIN.TXT", [1, 1], [1], 0)]),
    "orphan_and_duplicate": kidoku([entry("gone.txt", [1], [1], 0), entry("gone.txt", [0], [], 1),
                                    entry("side.txt", [1], [], 1)]),
    "empty": kidoku([]),
    "truncated": kidoku([entry("main.txt", [1, 0, 1], [0, 1], 0)])[:-3],
}


def main():
    write_seeds(corpus_dir("kidoku"), SEEDS)


if __name__ == "__main__":
    main()
