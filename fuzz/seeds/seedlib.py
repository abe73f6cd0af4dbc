"""Shared by the seed generators: where a target's corpus lives, and writing seeds into it."""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def corpus_dir(target):
    return os.path.join(ROOT, "fuzz", "corpus", target)


def write_seeds(out, seeds, suffix=""):
    """Writes every seed as out/<name><suffix>; text (str) is written in Shift_JIS."""
    os.makedirs(out, exist_ok=True)
    for name, data in seeds.items():
        if isinstance(data, str):
            data = data.encode("cp932")
        with open(os.path.join(out, name + suffix), "wb") as f:
            f.write(data)


def sample_text(relative):
    """A text file of the sample game (sample/src/...) as the sample build packs it: Shift_JIS, CR LF."""
    import sys

    sys.path.insert(0, os.path.join(ROOT, "sample", "tools"))
    from to_cp932 import convert

    path = os.path.join(ROOT, "sample", "src", relative)
    with open(path, encoding="utf-8") as f:
        return convert(f.read(), path)
