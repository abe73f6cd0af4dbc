#!/usr/bin/env python3
"""Seeds for fuzz_command_line: argument vectors (without the program name), arguments separated by zero
bytes."""
import seedlib


def argv(*args):
    return "\0".join(args).encode("utf-8")


SEEDS = {
    "headless_run": argv("--headless", "--strict", "--data", "build/sample", "--frames", "900"),
    "full_run": argv("--headless", "--strict", "--data", "mygame", "--frames", "600", "--input",
                     "inputs/opening.txt", "--dump", "out", "--dump-at", "60,300,600", "--save-dir", "/tmp/run",
                     "--seed", "1"),
    "inline_values": argv("--frames=30", "--window-size=2", "--display-format=565", "--start=main.txt:night",
                          "--title=丘の上"),
    "flags": argv("--realtime", "--fullscreen", "--print-paths", "--headless"),
    "flag_with_value": argv("--strict=1"),
    "missing_value": argv("--data"),
    "unknown": argv("--frame", "10"),
    "help": argv("-h", "--help"),
    "keys": argv("--archive-key", "k1", "--system-key", "", "--lib-key", "k3", "--config", "extra.ini"),
    "bad_numbers": argv("--frames", "-1", "--seed", "4294967296"),
    "dump_at_edges": argv("--dump-at", "1,2147483647", "--dump-at=0"),
    "trace": argv("--trace", "trace.txt", "--dump-vars", "vars.txt"),
    "empty_argument": argv(""),
    "equals_only": argv("--=", "--data="),
}


def main():
    seedlib.write_seeds(seedlib.corpus_dir("command_line"), SEEDS)


if __name__ == "__main__":
    main()
