#!/usr/bin/env python3
"""Seeds for fuzz_input_script: the input scripts of headless runs, as the end-to-end tests and the
documentation write them, and their edge cases."""
import glob
import os

import seedlib


def e2e_inputs():
    seeds = {}
    for path in sorted(glob.glob(os.path.join(seedlib.ROOT, "tests", "e2e", "inputs", "*.txt"))):
        with open(path, "rb") as f:
            seeds["e2e_" + os.path.splitext(os.path.basename(path))[0]] = f.read()
    return seeds


SEEDS = {
    "documented": "# the opening\n10  move 512 384\n60  click 512 600\n75  key return\n80  keydown ctrl\n"
                  "140 keyup ctrl\n200 wheel 1\n300 key esc\n",
    "every_key": "".join("%d key %s\n" % (i, k) for i, k in enumerate(
        "return enter space ctrl control shift backspace delete insert home end pageup pagedown esc escape "
        "up down left right printscreen f1 f12 F5 A z 0 9".split())),
    "edges": "0 quit\n2147483647 move -32768 32767\n5 wheel -273\n5 wheel 273\n3 rclick 0 0\n",
    "out_of_order": "50 click 1 1\n10 key a\n50 key b\n0 move 2 2\n",
    "crlf_tabs": "10\tclick\t5\t5\r\n\r\n   # only a comment\r\n20 key f1 # trailing\r\n",
    "bad_frame": "-1 quit\n",
    "bad_key": "1 key f13\n",
    "bad_coordinate": "1 move 32768 0\n",
    "extra_word": "1 quit now\n",
    "missing": "1 click 5\n",
    "unknown_event": "1 jump\n",
    "huge_frame": "99999999999999999999 quit\n",
}


def main():
    seeds = dict(SEEDS)
    seeds.update(e2e_inputs())
    seedlib.write_seeds(seedlib.corpus_dir("input_script"), seeds, ".txt")


if __name__ == "__main__":
    main()
