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
