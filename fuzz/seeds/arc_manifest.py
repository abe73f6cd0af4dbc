#!/usr/bin/env python3
"""Seeds for fuzz_arc_manifest: manifests as nvx-arc extract writes them, and damaged ones."""
import seedlib


def hexname(text):
    return text.encode("cp932").hex()


HEAD = ("# nvx-arc manifest of msg.arc: rebuild it with\n"
        "#   nvx-arc pack msg.arc --manifest nvx-arc-manifest.txt [--key K]\n"
        "nvx-arc-manifest 1\n")

SEEDS = {
    "extracted": HEAD + "compressed 1\nentry %s main.txt\nentry - sunset.txt\nentry %s %s\n" % (
        hexname("main.txt"), hexname("先読みアニメリスト.csv"), "先読みアニメリスト.csv"),
    "crlf": (HEAD + "compressed 0\nentry - a b.txt\n").replace("\n", "\r\n"),
    "upper_hex": HEAD + "entry 4D41494E2E545854 main.txt\n",
    "no_header": "compressed 1\nentry - a.txt\n",
    "bad_version": "nvx-arc-manifest 2\n",
    "bad_flag": HEAD + "compressed 4294967296\n",
    "signed_flag": HEAD + "compressed -1\n",
    "odd_hex": HEAD + "entry abc a.txt\n",
    "no_file": HEAD + "entry 61\n",
    "unsafe_file": HEAD + "entry - ../up.txt\nentry - a/b.txt\n",
    "unknown_line": HEAD + "archive msg.arc\n",
    "empty": "",
}


def main():
    seedlib.write_seeds(seedlib.corpus_dir("arc_manifest"), SEEDS, ".txt")


if __name__ == "__main__":
    main()
