#!/usr/bin/env python3
"""Seeds for fuzz_settings: settings files as nvx.ini and --config hold them (UTF-8). A zero byte splits a
seed into the --config file and nvx.ini; a seed without one is nvx.ini alone."""
import os

import seedlib


def sample_ini():
    with open(os.path.join(seedlib.ROOT, "sample", "nvx.ini"), "rb") as f:
        return f.read()


def utf8(text):
    return text.encode("utf-8")


SEEDS = {
    "sample": sample_ini(),
    "numbers": utf8("frames = 900\nwindow_size = 2\ndisplay_format = 565\nrandom_seed = 0xFFFFFFFF\n"
                    "max_image_size = 4096\nsimd = 0\narchive_entry_limit = 1048576\n"),
    "switches": utf8("headless = yes\nrealtime = off\nprint_paths = false\nstrict = 1\nfullscreen = on\n"),
    "bad_number": utf8("# a comment\n; another\n[section]\nsimd = 2\n"),
    "bad_switch": utf8("strict = maybe\n"),
    "quoted": utf8('title = "  blanks kept  "\nsave_dir = ""\nstart = "main.txt:night"\n'),
    "crlf": b"frames = 30\r\ndump_at = 1,5,30\r\n\r\n",
    "dump_at_bad": utf8("dump_at = 1,,2\n"),
    "game_id": utf8("game_id = ../escape\n"),
    "keys": utf8("archive_key = abc\nsystem_key = \"\"\nlib_key = キー\n"),
    "no_equals": utf8("just words\n= value without key\nkey =\n  spaced key  =  spaced value  \n"),
    "title_utf8": utf8("title = 丘の上の三人 \u2603 \U0001F600\n"),
    "bad_utf8": b"title = \xff\xfe\x80 broken\n",
    "config_and_ini": utf8("frames = 10\nsimd = 1\n") + b"\0" + utf8("frames = 20\nsimd = 0\nwindow_size = 1\n"),
    "empty_config": b"\0" + sample_ini(),
    "long_line": utf8("title = " + "x" * 3000 + "\n"),
    "hex_edges": utf8("random_seed = 0x100000000\nwindow_size = 0x2\ndisplay_format = 0888\n"),
}


def main():
    seedlib.write_seeds(seedlib.corpus_dir("settings"), SEEDS, ".ini")


if __name__ == "__main__":
    main()
