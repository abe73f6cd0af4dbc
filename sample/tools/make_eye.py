#!/usr/bin/env python3
"""Builds a 1392-byte eye-animation file from its UTF-8 description (see sample/src/eye/)."""

import argparse
import os
import struct
import sys

FRAMES = 40
SIZE = 1392


class DescriptionError(Exception):
    pass


def build(lines, where):
    frames, picture, blit, repeat = [], None, "alpha", 0
    for n, raw in enumerate(lines, 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        f = [x.strip() for x in line.split(",")]
        try:
            if f[0] == "picture":
                picture = f[1]
            elif f[0] == "blit":
                if f[1] not in ("alpha", "screen"):
                    raise DescriptionError("blit is alpha or screen")
                blit = f[1]
            elif f[0] == "repeat":
                repeat = int(f[1])
            elif f[0] == "frame":
                x, y, w, h, duration = (int(v) for v in f[1:6])
                frames.append((x, y, w, h, duration))
            else:
                raise DescriptionError("unknown line kind %r" % f[0])
        except (IndexError, ValueError) as e:
            raise DescriptionError("%s:%d: %s" % (where, n, e)) from None
        except DescriptionError as e:
            raise DescriptionError("%s:%d: %s" % (where, n, e)) from None
    if picture is None:
        raise DescriptionError("%s: no picture line" % where)
    if not 1 <= len(frames) <= FRAMES:
        raise DescriptionError("%s: 1 to %d frames expected, got %d" % (where, FRAMES, len(frames)))
    name = picture.encode("cp932")
    if len(name) > 259:
        raise DescriptionError("%s: picture name longer than 259 bytes" % where)
    out = bytearray(SIZE)
    for i, (x, y, w, h, duration) in enumerate(frames):
        struct.pack_into("<6i", out, i * 28, x, y, w, h, 0, 0)
        struct.pack_into("<i", out, i * 28 + 24, duration)
    # unused frames keep width 0, which the player skips
    struct.pack_into("<i", out, 1124, repeat)
    out[1129:1129 + len(name)] = name
    out[1389] = 1 if blit == "screen" else 0
    return bytes(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("source")
    ap.add_argument("output")
    args = ap.parse_args()
    try:
        with open(args.source, encoding="utf-8") as f:
            data = build(f.read().splitlines(), args.source)
    except (OSError, UnicodeError, DescriptionError) as e:
        sys.exit("make_eye: %s" % e)
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
