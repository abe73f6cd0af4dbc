#!/usr/bin/env python3
"""Seeds for fuzz_mp3: mono and stereo MPEG-1 layer 3 (one long enough to stream), tagged, MPEG-2, and
headers with a bad layer, bit rate or sample rate."""
import seedlib
import soundlib


def main():
    short = soundlib.mp3(soundlib.tone(32000, 1, 8000), 1, 32000, 32)
    # 32 pieces of ten frames at 32 kbit/s, 48 kHz: about 31 KB.
    streamable = soundlib.mp3(soundlib.tone(48000, 1, 48000 * 8 + 4000), 1, 48000, 32)
    stereo = soundlib.mp3(soundlib.tone(44100, 2, 6000), 2, 44100, 64)
    header = short[:4]
    seeds = {
        "mono": short,
        "stereo": stereo,
        "streamable": streamable,
        "tagged": soundlib.id3_tagged(short),
        "mpeg2": soundlib.mp3(soundlib.tone(22050, 1, 4000), 1, 22050, 32),
        "layer-bits-00": header[:1] + bytes([header[1] & 0xF9]) + short[2:],
        "bitrate-15": header[:2] + bytes([header[2] | 0xF0]) + short[3:],
        "reserved-rate": header[:2] + bytes([header[2] | 0x0C]) + short[3:],
        "tag-past-end": b"ID3\x03\x00\x00\x7f\x7f\x7f\x7f" + short,
    }
    seedlib.write_seeds(seedlib.corpus_dir("mp3"), seeds)


if __name__ == "__main__":
    main()
