#!/usr/bin/env python3
"""Seeds for fuzz_anime_preload: the animation pre-load list. The first byte picks the file kind (even
.csv, odd .lib); the rest is the list as plain Shift_JIS text (the target scrambles it for .lib). The
target's data folder holds one picture, a.bmp."""
import seedlib

HEADER = "先読みアニメリスト\r\nnotes\r\n画像,キー\r\n"


def both(name, text):
    data = text.encode("cp932") if isinstance(text, str) else text
    return {name + ".csv": b"\x00" + data, name + ".lib": b"\x01" + data}


def main():
    seeds = {}
    seeds.update(both("sample", seedlib.sample_text("dat/先読みアニメリスト.csv")))
    seeds.update(both("found", HEADER + "a.bmp,STAR1\r\nA.BMP,star2\r\nmissing.png,STAR3\r\n"))
    seeds.update(both("long_names", HEADER + "表" * 20 + ".png," + "k" * 40 + "\r\n"))
    seeds.update(both("blank_rows", HEADER + "\r\n,\r\n,key_only\r\nname_only.bmp\r\n"))
    seeds.update(both("short_header", "one line\r\ntwo"))
    seeds.update(both("many_rows", HEADER + "".join("a.bmp,K%d\r\n" % i for i in range(1005))))
    seeds.update(both("paths", HEADER + "../a.bmp,UP\r\n/etc/passwd,ABS\r\nsub\\a.bmp,SUB\r\n"))
    seedlib.write_seeds(seedlib.corpus_dir("anime_preload"), seeds)


if __name__ == "__main__":
    main()
