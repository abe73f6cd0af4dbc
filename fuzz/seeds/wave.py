#!/usr/bin/env python3
"""Seeds for fuzz_wave: PCM of 8 and 16 bits, A-law, mu-law, IMA and Microsoft ADPCM (mono and stereo),
MP3 inside WAVE, and damaged chunk layouts."""
import struct

import seedlib
import soundlib


def main():
    mono = soundlib.tone(11025, 1, 1500)
    stereo = soundlib.tone(22050, 2, 1200)
    pcm16 = soundlib.wave(1, 2, 22050, 4, 16, soundlib.pcm_bytes(stereo))
    seeds = {
        "pcm16-stereo": pcm16,
        "pcm8-mono": soundlib.wave(1, 1, 11025, 1, 8, bytes((s >> 8) + 128 & 0xFF for s in mono)),
        "alaw": soundlib.wave(6, 1, 8000, 1, 8, bytes(range(256)) * 4),
        "mulaw": soundlib.wave(7, 2, 8000, 2, 8, bytes(range(256)) * 4),
        "ima-mono": soundlib.ima_adpcm(mono, 1, 11025, 256),
        "ima-stereo": soundlib.ima_adpcm(stereo, 2, 22050, 512),
        "ms-mono": soundlib.ms_adpcm(mono, 1, 11025, 256),
        "ms-stereo": soundlib.ms_adpcm(stereo, 2, 22050, 512),
        "mp3-in-wave": soundlib.wave(0x55, 1, 22050, 1, 0, soundlib.mp3(soundlib.tone(22050, 1, 4000), 1, 22050, 32),
                                     struct.pack("<HIHHH", 1, 2, 104, 1, 1393), 4000),
        "fmt-short": pcm16[:16] + struct.pack("<I", 14) + pcm16[20:34] + pcm16[36:],
        "data-past-end": pcm16[:40] + struct.pack("<I", 0x7FFFFFF0) + pcm16[44:200],
        "no-data": pcm16[:36],
        "zero-block-align": soundlib.wave(0x11, 1, 8000, 0, 4, b"\x00" * 64),
    }
    seedlib.write_seeds(seedlib.corpus_dir("wave"), seeds)


if __name__ == "__main__":
    main()
