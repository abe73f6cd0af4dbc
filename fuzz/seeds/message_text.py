#!/usr/bin/env python3
"""Seeds for fuzz_message_text: operation bytes (0 text, 1 ruby, 2 icon, 3 size, 4 colour, 5 settings,
6 vertical, 7 render, 8 clear, 9 a frame drawn, 10 the record through damaged bytes, 11 reveal all), texts
as a length byte and Shift_JIS bytes."""
import struct

from seedlib import corpus_dir, write_seeds


def text(s):
    b = s.encode("cp932")[:255]
    return bytes([0, len(b)]) + b


def ruby(base, over):
    a, b = base.encode("cp932"), over.encode("cp932")
    return bytes([1, len(a)]) + a + bytes([len(b)]) + b


def size(n):
    return bytes([3]) + struct.pack("<h", n)


def settings(ox, oy, align, vertical, font, fw, fh):
    return bytes([5]) + struct.pack("<hhBBhhh", ox, oy, align, vertical, font, fw, fh)


RENDER = bytes([7, 1, 1, 1])
FRAME = bytes([9, 5, 0]) + struct.pack("<hh", 0, 528) + bytes([255])

SEEDS = {
    "page": text("【ユウ】今日は") + ruby("星空", "ほしぞら") + text("がきれい。\r\nThe sky.") + RENDER + FRAME * 3,
    "kinsoku": text("あ" * 29 + "「い」。、" + "う" * 30 + "。") + RENDER,
    "sizes": size(40) + text("大") + size(-5) + text("小") + size(30000) + text("巨") + bytes([4, 255, 0, 0]) + RENDER,
    "vertical": settings(20, 20, 1, 1, 22, 300, 500) + bytes([6]) + text("縦書き（括弧）ー、ABC") + RENDER,
    "full": text("x\r\n" * 25) + ruby("字", "じ") + bytes([2, 1]) + RENDER + bytes([11]) + FRAME,
    "icons": bytes([2, 1, 2, 0]) + size(64) + bytes([2, 1]) + RENDER + FRAME,
    "damaged": text("ab\r\ncd") + bytes([10, 4, 0, 1, 9, 1, 0, 3, 2, 0, 0, 200, 7, 0, 0, 0]) + RENDER,
    "aligned": settings(-40, 3000, 2, 0, 8, 0, 0) + text("right\r\n右") + RENDER + bytes([8]) + RENDER,
    "bytes": bytes([0, 12]) + b"\x81\x0a\x82\r\n\xff\xa0\x80\x00\x9f" + RENDER,
}


def main():
    write_seeds(corpus_dir("message_text"), SEEDS)


if __name__ == "__main__":
    main()
