#!/usr/bin/env python3
"""The e2e test of the sound: plays the sample's sound scene (sound.txt) headless and strict, records the
mix with --audio-out and the channels with --dump-channels, and checks the mix at chosen stretches
against the sum of what should sound there: each channel's source level (measured in the generated
WAVE files) at the volume the engine gives it, left and right apart. Times count from the first sample
the music makes; the scene's waits put each event within a frame or two of its nominal time, and every
stretch keeps a margin of a few hundred milliseconds from the events around it."""

import argparse
import math
import os
import struct
import subprocess
import sys
import wave

RATE = 44100
# Ogg Vorbis, resampling and the chords' seams move a level by a per cent or two; the part of one side
# alone, a difference of two levels, by more.
TOLERANCE = 0.04
OWN_TOLERANCE = 0.12


def read_wave(path):
    """(rate, channels, samples) of a 16-bit WAVE file."""
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            sys.exit("check_sound: %s is not 16-bit" % path)
        frames = w.readframes(w.getnframes())
        return w.getframerate(), w.getnchannels(), struct.unpack("<%dh" % (len(frames) // 2), frames)


def rms(samples):
    return math.sqrt(sum(v * v for v in samples) / len(samples)) if samples else 0.0


def source_level(path, start_ms=0, end_ms=None):
    """The level of one side of a generated sound between two times."""
    rate, channels, samples = read_wave(path)
    side = samples[0::channels]
    end = len(side) if end_ms is None else rate * end_ms // 1000
    return rms(side[rate * start_ms // 1000:end])


def truncating(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def combined_volume(master, category, fade, script):
    """The engine's four factors, in the same truncating integer arithmetic."""
    def percent(v):
        return truncating(v * 100, 10000) + 100

    x = truncating(percent(master) * (category + 10000), 100)
    x = truncating(x * percent(fade), 100)
    x = truncating(x * percent(script), 100)
    return x - 10000


def gain(volume):
    return 10 ** (volume / 2000.0)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--nvx", required=True)
    ap.add_argument("--data", required=True, help="the packed sample (build/sample)")
    ap.add_argument("--gen", required=True, help="the generated sample files (build/sample-gen)")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    mix_path = os.path.join(args.out, "sound.wav")
    dump_path = os.path.join(args.out, "channels.txt")
    # A private folder for the single-instance lock, so that runs in parallel do not meet.
    runtime = os.path.join(args.out, "run")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    run = subprocess.run([args.nvx, "--headless", "--strict", "--data", args.data, "--save-dir", args.out,
                          "--start", "sound.txt", "--frames", "660", "--audio-out", mix_path,
                          "--dump-channels", dump_path], env=env)
    if run.returncode != 0:
        print("FAIL: nvx exited with %d" % run.returncode)
        return 1

    # The default options: master level 9 (full), music and effects at level 4 (-2000).
    music_volume = combined_volume(0, -2000, 0, 0)
    wind_volume = combined_volume(0, -2000, 0, 0)
    calmed_wind_volume = combined_volume(0, -2000, 0, -1500)
    music = os.path.join(args.gen, "sound-wav", "bgm_hill.wav")
    intro = source_level(music, 0, 2000) * gain(music_volume)
    body = source_level(music, 2000) * gain(music_volume)
    wind = source_level(os.path.join(args.gen, "se", "se_wind.wav"))

    def both(*levels):
        return math.sqrt(sum(v * v for v in levels))

    # (what, from ms, to ms, left, right, the left's own part: the left without the right, in power)
    stretches = [
        ("the introduction", 300, 1700, intro, intro, None),
        ("the wind on the left over the music", 4300, 5800, both(body, wind * gain(wind_volume)), body,
         wind * gain(wind_volume)),
        ("the music repeating from its loop position", 6400, 7800, None, body, None),
        ("the wind calmed by its slide", 9800, 10800, both(body, wind * gain(calmed_wind_volume)), body,
         wind * gain(calmed_wind_volume)),
        ("silence after the fading stop", 15700, 16700, 0.0, 0.0, None),
    ]

    rate, channels, mix = read_wave(mix_path)
    if rate != RATE or channels != 2:
        print("FAIL: the mix is %d Hz with %d channels" % (rate, channels))
        return 1
    left, right = mix[0::2], mix[1::2]
    start = next((i for i in range(len(left)) if left[i] or right[i]), None)
    if start is None:
        print("FAIL: the mix is silent")
        return 1
    failures = 0
    for what, begin, end, want_left, want_right, want_own in stretches:
        a, b = start + RATE * begin // 1000, start + RATE * end // 1000
        got_left, got_right = rms(left[a:b]), rms(right[a:b])
        got_own = math.sqrt(max(0.0, got_left ** 2 - got_right ** 2))
        for side, got, want, tolerance in (("left", got_left, want_left, TOLERANCE),
                                           ("right", got_right, want_right, TOLERANCE),
                                           ("left alone", got_own, want_own, OWN_TOLERANCE)):
            if want is None:
                continue
            samples = left if side == "left" else right
            ok = abs(got - want) <= tolerance * want if want else max(map(abs, samples[a:b])) == 0
            print("%s: %s, %s %d..%d ms: %.1f, expected %.1f" % ("ok" if ok else "FAIL", what, side, begin, end,
                                                                got, want))
            failures += 0 if ok else 1

    expected_lines = {
        0: "0 file=bgm_hill.ogg playing=0 paused=0 loop=1 muted=0 faded=1 looppos=2000 volume=0 pan=0 audible=0",
        2: "2 file=se_wind.wav playing=0 paused=0 loop=1 muted=0 faded=0 looppos=0 volume=-1500 pan=-10000 "
           "audible=0",
        4: "4 file=vo_akane01.wav playing=1 paused=0 loop=0 muted=0 faded=0 looppos=0 volume=0 pan=-10000 audible=0",
    }
    with open(dump_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    if len(lines) != 38:
        print("FAIL: the channel dump has %d lines" % len(lines))
        failures += 1
    for n, want in expected_lines.items():
        got = lines[n] if n < len(lines) else ""
        ok = got == want
        print("%s: channel %d: %s" % ("ok" if ok else "FAIL", n, got))
        if not ok:
            print("    expected: %s" % want)
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
