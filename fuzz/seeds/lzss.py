#!/usr/bin/env python3
"""Seeds for fuzz_lzss (two bytes of output size / 4, then a stream); also the encoder archive.py uses."""
import struct

import seedlib


def encode(data):
    """Greedy LZSS over a zero-filled 4096-byte ring written from 0xFEE (slow; for small seeds only)."""
    out = bytearray()
    work = b"\0" * 18 + bytes(data)
    i = 18
    tokens = 0
    flag_at = 0
    while i < len(work):
        best_len, best_dist = 0, 0
        for dist in range(1, min(i, 4095) + 1):
            n = 0
            while n < 18 and i + n < len(work) and work[i - dist + n] == work[i + n]:
                n += 1
            if n > best_len:
                best_len, best_dist = n, dist
                if n == 18:
                    break
        if tokens == 0:
            flag_at = len(out)
            out.append(0)
        if best_len >= 3:
            ring = (0xFEE + (i - 18) - best_dist) & 0xFFF
            out += bytes([ring & 0xFF, ((ring >> 4) & 0xF0) | (best_len - 3)])
            i += best_len
        else:
            out[flag_at] |= 1 << tokens
            out.append(work[i])
            i += 1
        tokens = (tokens + 1) & 7
    return bytes(out)


def seed(size, stream):
    return struct.pack("<H", (size + 3) // 4) + stream


def main():
    text = ("選択肢を選んでください。\r\n".encode("cp932") + b"[wait 100]\r\n") * 8
    seeds = {
        "text": seed(len(text), encode(text)),
        "zeros-match-first": seed(72, b"\x00" + b"\x00\x0f" * 4),
        "literals": seed(16, b"\xff" + b"abcdefgh" + b"\xff" + b"ijklmnop"),
        "overlap-run": seed(400, b"\x01a" + b"\xee\xff" * 7 + b"\x00" + b"\xee\xff" * 8),
        "short": seed(1000, b"\xff\x01\x02"),
        "zero-size": seed(0, b"\xff"),
    }
    seedlib.write_seeds(seedlib.corpus_dir("lzss"), seeds)


if __name__ == "__main__":
    main()
