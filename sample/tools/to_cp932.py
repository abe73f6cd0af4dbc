#!/usr/bin/env python3
"""Converts UTF-8 text sources to Shift_JIS (CP932) with CR LF line ends."""

import argparse
import os
import sys


def convert(text, where):
    if text.startswith("\ufeff"):
        text = text[1:]
    lines = text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    out = bytearray()
    for n, line in enumerate(lines, 1):
        try:
            out += line.encode("cp932")
        except UnicodeEncodeError as e:
            bad = line[e.start:e.end]
            raise ValueError("%s:%d: %r (U+%04X) has no Shift_JIS form" % (where, n, bad, ord(bad[0]))) from None
        out += b"\r\n"
    return bytes(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("source")
    ap.add_argument("output")
    args = ap.parse_args()
    try:
        with open(args.source, encoding="utf-8") as f:
            data = convert(f.read(), args.source)
    except (OSError, UnicodeError, ValueError) as e:
        sys.exit("to_cp932: %s" % e)
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
