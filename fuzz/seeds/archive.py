#!/usr/bin/env python3
"""Seeds for fuzz_archive: small archives, plain and compressed, scrambled with the built-in archive key."""
import os
import re
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import seedlib  # noqa: E402
from lzss import encode  # noqa: E402


def archive_key():
    text = open(os.path.join(seedlib.ROOT, "src", "resource", "Keys.h"), encoding="utf-8").read()
    return re.search(r'kDefaultArchiveKey = "([^"]*)"', text).group(1).encode("ascii")


def build(entries, compressed, key, index_override=None):
    """entries: list of (sjis name bytes, data bytes)."""
    count = len(entries)
    offset = 8 + 44 * count
    index = bytearray()
    blobs = []
    for name, data in entries:
        stored = encode(data) if compressed else data
        index += name.ljust(32, b"\0")[:32] + struct.pack("<III", len(data), len(stored), offset)
        offset += len(stored)
        blobs.append(stored)
    if index_override:
        index_override(index)
    for i in range(len(index)):
        if key:
            index[i] = (index[i] - key[i % len(key)]) & 0xFF
    return struct.pack("<II", count, 1 if compressed else 0) + bytes(index) + b"".join(blobs)


def main():
    key = archive_key()
    script = ("[name]ＮＶＸ\r\nこんにちは、世界。\r\n".encode("cp932") + b"KW\r\n") * 20
    picture = bytes(((x * 3) & 0xFF) for x in range(2000)) + b"\0" * 500
    names = ["main.txt", "BG01.BMP", "ソ表.txt", "se01.wav"]
    seeds = {
        "empty.arc": build([], False, key),
        "plain.arc": build([(names[0].encode("cp932"), script), (names[1].encode("cp932"), picture)], False, key),
        "compressed.arc": build([(n.encode("cp932"), d) for n, d in zip(names, [script, picture, b"x" * 300, b""])],
                                True, key),
        "duplicates.arc": build([(b"a.txt", b"one"), (b"A.TXT", b"two")], False, key),
    }

    def bad_offset(index):
        index[40:44] = struct.pack("<I", 0xFFFFFF00)

    seeds["bad-offset.arc"] = build([(b"x.bin", b"abcdef")], False, key, bad_offset)

    def big_size(index):
        index[32:36] = struct.pack("<I", 0x7FFFFFFF)

    seeds["big-size.arc"] = build([(b"x.bin", script)], True, key, big_size)
    seeds["short-stream.arc"] = build([(b"x.bin", script)], True, key)[:-40]
    seedlib.write_seeds(seedlib.corpus_dir("archive"), seeds)


if __name__ == "__main__":
    main()
