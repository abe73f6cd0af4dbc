#!/usr/bin/env python3
"""Seeds for fuzz_ogg: short mono and stereo Ogg Vorbis streams, an empty one, and truncated pages."""
import seedlib
import soundlib


def main():
    mono = soundlib.ogg_vorbis(soundlib.tone(11025, 1, 6000), 1, 11025)
    stereo = soundlib.ogg_vorbis(soundlib.tone(22050, 2, 5000), 2, 22050)
    seeds = {
        "mono": mono,
        "stereo": stereo,
        "empty": soundlib.ogg_vorbis([], 1, 8000),
        "truncated-page": stereo[: len(stereo) * 2 // 3],
        "headers-only": stereo[:4000],
    }
    seedlib.write_seeds(seedlib.corpus_dir("ogg"), seeds)


if __name__ == "__main__":
    main()
