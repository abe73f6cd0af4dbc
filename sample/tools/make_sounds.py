#!/usr/bin/env python3
"""Makes every sound of the sample game as 16-bit PCM WAVE: the music with its introduction, the wind, a
bird, a chime and the three friends' voices. Sounds that the game plays as Ogg Vorbis are written to
OUT/sound-wav/ for nvx-oggenc; the others straight into OUT/<archive>/ (bgm, se, vo)."""

import argparse
import math
import os
import struct
import sys
import wave

MUSIC_RATE = 44100
EFFECT_RATE = 22050

# The music: each chord lasts one second; two chords of introduction, then four that repeat from the loop
# position. Every note is a sine with its octave at half its amplitude, so a chord's level is steady.
INTRO_CHORDS = [(261.63, 329.63, 392.00), (196.00, 246.94, 293.66)]  # C, G
BODY_CHORDS = [(220.00, 261.63, 329.63), (174.61, 220.00, 261.63), (261.63, 329.63, 392.00),
               (196.00, 246.94, 293.66)]  # Am, F, C, G
INTRO_AMPLITUDE = 2500
BODY_AMPLITUDE = 5000
LOOP_POSITION_MS = 1000 * len(INTRO_CHORDS)

# (archive folder, file name): what the game loads.
SOUNDS = [
    ("bgm", "bgm_hill.ogg"),
    ("bgm", "title.ogg"),
    ("bgm", "bgm_evening.ogg"),
    ("se", "se_wind.wav"),
    ("se", "se_chirp.wav"),
    ("se", "se_chime.wav"),
    ("vo", "vo_akane01.wav"),
    ("vo", "vo_midori01.wav"),
    ("vo", "vo_aoi01.wav"),
]


class Rand:
    """xorshift32, so the sounds are the same on every machine and Python."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF or 1

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s

    def uniform(self, lo, hi):
        return lo + (hi - lo) * (self.next() / 4294967296.0)


def envelope(i, n, attack, release):
    """A linear rise over `attack` samples and fall over the last `release` ones."""
    g = 1.0
    if i < attack:
        g = i / attack
    if n - i < release:
        g = min(g, (n - i) / release)
    return g


def to_pcm(samples, peak=None):
    """Floats to 16-bit integers; with `peak` scaled so that the loudest sample is that high."""
    if peak is not None:
        top = max(1e-9, max(abs(s) for s in samples))
        samples = [s * peak / top for s in samples]
    return [max(-32767, min(32767, int(round(s)))) for s in samples]


def write_wave(path, rate, channels, pcm):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(pcm), *pcm))


def chord(freqs, amplitude, seconds, rate):
    n = int(rate * seconds)
    fade = int(rate * 0.015)
    out = []
    for i in range(n):
        t = i / rate
        v = 0.0
        for f in freqs:
            v += math.sin(2 * math.pi * f * t) + 0.5 * math.sin(4 * math.pi * f * t)
        out.append(amplitude * v * envelope(i, n, fade, fade))
    return out


def music():
    """Stereo, both sides alike: the introduction, then the part that loops."""
    mono = []
    for freqs in INTRO_CHORDS:
        mono += chord(freqs, INTRO_AMPLITUDE, 1.0, MUSIC_RATE)
    for freqs in BODY_CHORDS:
        mono += chord(freqs, BODY_AMPLITUDE, 1.0, MUSIC_RATE)
    pcm = to_pcm(mono)
    return [s for v in pcm for s in (v, v)]


def wind():
    """Two seconds that loop seamlessly: 40 partials between 180 and 1100 Hz at random phases, each a
    whole number of cycles long, softer towards the top; a steady rushing sound."""
    r = Rand(0x57494E44)
    freqs = []
    while len(freqs) < 40:
        f = round(r.uniform(180, 1100) * 2) / 2
        if all(abs(f - g) >= 8 for g in freqs):
            freqs.append(f)
    parts = [(f, r.uniform(0, 2 * math.pi), 1 / math.sqrt(f)) for f in freqs]
    n = EFFECT_RATE * 2
    out = [sum(a * math.sin(2 * math.pi * f * i / EFFECT_RATE + p) for f, p, a in parts) for i in range(n)]
    return to_pcm(out, peak=24000)


def chirp():
    """A bird: three quick rising whistles."""
    out = []
    for k in range(3):
        n = int(EFFECT_RATE * 0.09)
        phase = 0.0
        for i in range(n):
            f = 2500 + 1700 * (i / n) ** 2 + 150 * k
            phase += 2 * math.pi * f / EFFECT_RATE
            out.append(math.sin(phase) * math.sin(math.pi * i / n) ** 2)
        out += [0.0] * int(EFFECT_RATE * 0.06)
    return to_pcm(out, peak=14000)


def chime():
    """A bell: inharmonic partials that die away within 1.4 seconds."""
    n = int(EFFECT_RATE * 1.4)
    partials = [(880, 1.0, 0.45), (880 * 2.76, 0.5, 0.3), (880 * 5.4, 0.25, 0.2), (880 * 8.93, 0.12, 0.12)]
    out = []
    for i in range(n):
        t = i / EFFECT_RATE
        v = sum(a * math.exp(-t / tau) * math.sin(2 * math.pi * f * t) for f, a, tau in partials)
        out.append(v * envelope(i, n, 40, int(EFFECT_RATE * 0.2)))
    return to_pcm(out, peak=18000)


# Vowel formants (F1, F2) in Hz.
VOWELS = {"a": (800, 1250), "i": (300, 2300), "u": (350, 1300), "e": (500, 1900), "o": (500, 900)}


def voice(seed, pitch, syllables):
    """A spoken-like pattern: for each vowel of `syllables`, a short noise burst and the vowel (the
    harmonics of a gliding pitch weighted by two formants), with pauses between them."""
    r = Rand(seed)
    out = []
    syllables = [c for c in syllables if c in VOWELS]
    for k, vowel in enumerate(syllables):
        f1, f2 = VOWELS[vowel]
        burst = int(EFFECT_RATE * r.uniform(0.015, 0.03))
        for i in range(burst):
            out.append(r.uniform(-0.25, 0.25) * envelope(i, burst, 20, 60))
        n = int(EFFECT_RATE * r.uniform(0.11, 0.2))
        start = pitch * r.uniform(0.95, 1.1)
        # The last syllable falls, the others rise a little.
        glide = -0.15 if k == len(syllables) - 1 else 0.05
        phase = 0.0
        for i in range(n):
            f0 = start * (1 + glide * i / n)
            phase += 2 * math.pi * f0 / EFFECT_RATE
            v = 0.0
            h = 1
            while h * f0 < 4000:
                fh = h * f0
                w = math.exp(-((fh - f1) / 180) ** 2) + 0.6 * math.exp(-((fh - f2) / 250) ** 2) + 0.02
                v += w * math.sin(h * phase) / h
                h += 1
            out.append(v * envelope(i, n, int(EFFECT_RATE * 0.015), int(EFFECT_RATE * 0.04)))
        out += [0.0] * int(EFFECT_RATE * r.uniform(0.03, 0.08))
    return to_pcm(out, peak=16000)


def title_music():
    """The title screen's music: four notes of an arpeggio (C E G E), half a second each, with a soft
    attack and release, in stereo: two seconds that loop."""
    rate = 44100
    out = []
    length = rate // 2
    for freq in (261.63, 329.63, 392.00, 329.63):
        for i in range(length):
            t = i / rate
            g = min(1.0, i / 800.0) * min(1.0, (length - i) / 2000.0)
            v = 0.22 * g * (math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t))
            out.append(max(-1.0, min(1.0, v)) * 32767)
    pcm = to_pcm(out)
    return [s for v in pcm for s in (v, v)]


def evening_music():
    """The sound room's and the drama mode's evening song: four slow, soft chords (Dm, Bb, F, C), a second
    each, in stereo."""
    mono = []
    for freqs in ((146.83, 174.61, 220.00), (116.54, 146.83, 174.61), (174.61, 220.00, 261.63),
                  (130.81, 164.81, 196.00)):
        mono += chord(freqs, 3500, 1.0, MUSIC_RATE)
    pcm = to_pcm(mono)
    return [s for v in pcm for s in (v, v)]


def make(name):
    """(rate, channels, samples) of one sound."""
    if name == "bgm_hill.ogg":
        return MUSIC_RATE, 2, music()
    if name == "title.ogg":
        return 44100, 2, title_music()
    if name == "bgm_evening.ogg":
        return MUSIC_RATE, 2, evening_music()
    if name == "se_wind.wav":
        return EFFECT_RATE, 1, wind()
    if name == "se_chirp.wav":
        return EFFECT_RATE, 1, chirp()
    if name == "se_chime.wav":
        return EFFECT_RATE, 1, chime()
    if name == "vo_akane01.wav":
        return EFFECT_RATE, 1, voice(11, 280, "iikaze")
    if name == "vo_midori01.wav":
        return EFFECT_RATE, 1, voice(22, 240, "sorokaero")
    if name == "vo_aoi01.wav":
        return EFFECT_RATE, 1, voice(33, 210, "shizuka")
    raise KeyError(name)


def wave_path(out, folder, name):
    """Where the generator writes a sound: beside the archive folder when it still has to be encoded."""
    stem, ext = os.path.splitext(name)
    if ext == ".ogg":
        return os.path.join(out, "sound-wav", stem + ".wav")
    return os.path.join(out, folder, name)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("out", nargs="?", help="the folder of the generated data (sample-gen)")
    ap.add_argument("--list", action="store_true", help="print folder/name of every sound and stop")
    args = ap.parse_args()
    if args.list:
        for folder, name in SOUNDS:
            print(folder + "/" + name)
        return 0
    if not args.out:
        ap.error("the output folder is missing")
    for folder, name in SOUNDS:
        rate, channels, pcm = make(name)
        write_wave(wave_path(args.out, folder, name), rate, channels, pcm)
    return 0


if __name__ == "__main__":
    sys.exit(main())
