#!/usr/bin/env python3
"""Seeds for fuzz_option_file: the first byte picks the mode (0 the file as it is, 1 fitted to the
current layout, 2 fitted to the earlier one); the rest is an option file."""
import struct

from seedlib import corpus_dir, write_seeds


def name(text):
    return text.encode("cp932").ljust(32, b"\0")[:32]


def int_record(row, text, value, lo, hi):
    return struct.pack("<i", row) + name(text) + struct.pack("<iii", value, lo, hi)


def str_record(row, text, value):
    return struct.pack("<i", row) + name(text) + value.encode("cp932").ljust(256, b"\0")[:256]


def settings(text_speed=6, right_click=0):
    head = struct.pack("<i", 1) + bytes([119, 119, 119, 153, 255, 255, 255, 0, 255, 255, 0, 0])
    body = [0, 0, 0, right_click, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, text_speed, 6, 9, 4, 9, 4, 0, -1,
            1, 1, 1, 0, 0, 1, 1] + [6] * 32 + [0] * 32 + [6, 1, 1, 60]
    record = head + b"".join(struct.pack("<i", v) for v in body)
    assert len(record) == 420
    return record


def option_file(ints, strings, record=None, seen=b"\x01" + b"\0" * 250):
    out = struct.pack("<ii", len(ints), len(strings)) + b"".join(ints) + b"".join(strings)
    if record is not None:
        out += record
    return out + seen


INTS = [int_record(0, "g_a", 3, -5, 5), int_record(1, "local", 7, 0, 9), int_record(2, "G_A", 99, 0, 100)]
STRS = [str_record(3, "g_s", "アカネ"), str_record(4, "t", "z")]

SEEDS = {
    "current": b"\x00" + option_file(INTS, STRS, settings()),
    "earlier": b"\x00" + option_file(INTS, STRS),
    "out_of_range": b"\x00" + option_file(INTS[:1], [], settings(text_speed=40, right_click=7)),
    "empty_tables": b"\x00" + option_file([], [], settings()),
    "truncated": b"\x00" + option_file(INTS, STRS, settings())[:-1],
    "fitted_current": b"\x01" + option_file(INTS, STRS, settings()),
    "fitted_earlier": b"\x02" + option_file(INTS, STRS),
}


def main():
    write_seeds(corpus_dir("option_file"), SEEDS)


if __name__ == "__main__":
    main()
