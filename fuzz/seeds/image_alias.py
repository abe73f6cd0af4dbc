#!/usr/bin/env python3
"""Seeds for fuzz_image_alias: the image alias table 省略.csv (Shift_JIS, CR LF)."""
import seedlib

HEADER = "キー,メモ,画像,パーツ,パーツX,パーツY\r\n"

SEEDS = {
    "sample": seedlib.sample_text("dat/省略.csv"),
    "part_offsets": HEADER + "笑顔,smile,pic.bmp,part.bmp,-5,2147483648\r\n普通,plain,pic.bmp,,  7x,\r\n",
    "stops_at_empty_line": HEADER + "a,,a.png\r\n\r\nb,,b.png\r\n",
    "duplicate_keys": HEADER + "k,first,1.png\r\nk,second,2.png\r\nK,upper,3.png\r\n",
    "few_fields": HEADER + "only_key\r\nkey,note\r\n,,,,,\r\n",
    "long_fields": HEADER + "表" * 200 + ",n," + "x" * 400 + ",p\r\n",
    "too_many_rows": HEADER + "".join("k%d,,p%d.png\r\n" % (i, i) for i in range(305)),
    "lone_line_ends": "header\nk1,,a.png\nk2,,b.png\rk3,,c.png",
    "header_only": "header",
}


def main():
    seedlib.write_seeds(seedlib.corpus_dir("image_alias"), SEEDS, ".csv")


if __name__ == "__main__":
    main()
