#!/usr/bin/env python3
"""Seeds for fuzz_read_flag_table: scripts whose pages and choices the table counts."""
from seedlib import corpus_dir, write_seeds

SEEDS = {
    "pages": "[start]\r\n一頁目<KW>\r\n二頁目<TW 500>\r\n<kw><Tw,1><TWx>\r\n",
    "choices": "<SltAdd はい, yes><sltadd いいえ, no><SltAddX><SltRun>\r\n",
    "comments": "// <KW>\r\n/* <KW>\r\n */<KW><If (a>b), x><KW>\r\n",
    "long_tag": "<TW " + "1" * 300 + "><KW>\r\n",
    "zero_byte": "A<KW>\0<KW>\r\n",
    "unterminated": "A<KW>B<TW 5",
}


def main():
    write_seeds(corpus_dir("read_flag_table"), SEEDS, ".txt")


if __name__ == "__main__":
    main()
