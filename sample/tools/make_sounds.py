#!/usr/bin/env python3
"""Makes the sample game's sounds: OUT/bgm/title.ogg, the title music, a short gentle loop of four
notes, written as a WAV and encoded with oggenc (vorbis-tools). The same bytes on every run: the
tones are computed, and the Ogg stream gets a fixed serial number."""

import argparse
import math
import os
import struct
import subprocess
import sys
import tempfile

RATE = 44100


def title_music():
    """Four notes of an arpeggio (C E G E), half a second each, with soft attack and release, in
    stereo 16 bits: two seconds that loop."""
    notes = (261.63, 329.63, 392.00, 329.63)
    length = RATE // 2
    frames = bytearray()
    for freq in notes:
        for i in range(length):
            t = i / RATE
            envelope = min(1.0, i / 800.0) * min(1.0, (length - i) / 2000.0)
            v = 0.22 * envelope * (math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t))
            s = int(max(-1.0, min(1.0, v)) * 32767)
            frames += struct.pack("<hh", s, s)
    return frames


def write_wav(path, frames):
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 2, RATE, RATE * 4, 4, 16))
        f.write(b"data" + struct.pack("<I", len(frames)) + frames)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("out")
    ap.add_argument("--oggenc", default="oggenc")
    args = ap.parse_args()
    folder = os.path.join(args.out, "bgm")
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "title.wav")
        write_wav(wav, title_music())
        result = subprocess.run([args.oggenc, "-Q", "--serial", "1", "-q", "2", "-o",
                                 os.path.join(folder, "title.ogg"), wav])
        if result.returncode != 0:
            sys.exit("make_sounds.py: oggenc failed on title.wav")


if __name__ == "__main__":
    main()
