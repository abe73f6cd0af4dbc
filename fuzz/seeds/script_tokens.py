#!/usr/bin/env python3
"""Seeds for fuzz_script_tokens: small Shift_JIS scripts with tags, labels, comments and speaker lines."""
import seedlib

SEEDS = {
    "sample": "[start]\r\n// scene one\r\n<ImageLoad 0, picture.bmp>\r\n<Update Cross, 1000>\r\n"
              "【名前】「……」\r\n<KW>\r\n<Jump next>\r\n",
    "parentheses": "<If a, (x>1)>\r\n<SltAdd 0, target, (A, B)>\r\n<ImageLoad 0,\r\npicture.bmp>\r\n",
    "comments": "text/* block <KW> */more// line <KW>\r\n<TW 5>[label]tail",
    "trail_bytes": "ラーメン‐表ソ<KW>\r\n[ラベル‐1]<Jump ラベル‐1>\r\n",
    "blanks": "<　Jump　lbl　>\r\n<KW >\r\n<\r\n\tKW>\r\n<Mov a,,b>",
    "unterminated": "<Mov a, 1\r\n/* never closed",
    "many_arguments": "<SltAdd " + ", ".join(str(i) for i in range(60)) + ">",
    "long_tag": "<Mov a, " + "x" * 300 + "><KW>",
    "long_text": b"x" * 1100 + b"<KW>" + b"\x82\xa0" * 600 + b"<KW>",
    "zero_byte": b"ab\0<KW>\x81",
}


def main():
    seedlib.write_seeds(seedlib.corpus_dir("script_tokens"), SEEDS, ".txt")


if __name__ == "__main__":
    main()
