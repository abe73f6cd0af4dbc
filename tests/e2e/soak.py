#!/usr/bin/env python3
"""Soak test of the game shell: long random input against `nvx --headless --strict`.

Each run plays a generated input script (moves, clicks, right clicks, the wheel and the sample's keys,
most clicks aimed at the buttons of the shell screens' definition files) and fails on a sanitizer
report, a crash, a hang (the timeout), an exit status but 0 (3 where damaged data makes error-log lines
expected), or, for the damaged-data runs, an error-log line that names no file. A run the game ends
early (QUIT and YES) is continued by a new run with the next part of the script's seed until the frames
are played.

    tests/e2e/soak.py --nvx build-asan/bin/nvx --data build-asan/sample --frames 6000 --seeds 1,2,3
    tests/e2e/soak.py ... --only title,main       # some of the kinds of run (see KINDS)
    tests/e2e/soak.py ... --keep                  # keep the folders of failed runs (printed)

Exit status 0 when every run passed, 1 otherwise, 2 on a bad command line.
"""

import argparse
import csv
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SYS_SOURCES = ROOT / "sample" / "src" / "sys"

KEYS = ["s", "l", "o", "f1", "f2", "f3", "f5", "f7", "f8", "f9", "f10", "f12", "esc", "return", "up", "down",
        "left", "right", "pageup", "pagedown", "space", "backspace", "home", "delete", "insert", "pause"]
# Keys that leave a screen or ask a question come less often, so a run gets deep into the screens.
RARE_KEYS = {"esc": 0.3, "f12": 0.4, "pause": 0.3, "backspace": 0.5, "home": 0.5}

# The yes/no question's buttons and the system buttons' bar (relative buttons of system1.csv).
FIXED_RECTS = [(360, 304, 128, 40), (536, 304, 128, 40)] + [(540 + 68 * i, 12, 64, 32) for i in range(7)]


def button_rects():
    """Every item rectangle of the sample's screen definition files (x, y, width, height)."""
    rects = list(FIXED_RECTS)
    for path in sorted(SYS_SOURCES.glob("system*.csv")):
        if path.stem in ("system1", "system2"):
            continue
        with open(path, encoding="utf-8") as f:
            for row in list(csv.reader(f))[2:]:
                try:
                    x, y, w, h = (int(v) for v in row[2:6])
                except (ValueError, IndexError):
                    continue
                if w > 0 and h > 0:
                    rects.append((x, y, w, h))
    return rects


# Short paths into the screens: (frame offset, event) steps. The title's menu and its extras page share
# their places (system4.csv); S, L, F1 and F10 open the save, load, configuration and flow screens in
# the story; YES and NO answer a question.
TITLE_ITEMS = [(512, 400), (512, 450), (512, 500), (512, 550), (512, 600), (512, 650)]
MACROS = [
    [(0, "click 512 550"), (40, "click {item}"), (60, "move {any}")],  # EXTRAS, then one of its items
    [(0, "click 512 500"), (45, "click {any}")],  # LOAD
    [(0, "click 512 600"), (45, "click {any}")],  # CONFIG
    [(0, "click 512 400")],  # START
    [(0, "key {screen}"), (40, "click {any}"), (20, "click {any}")],
    [(0, "click 424 324")],  # YES
    [(0, "click 600 324")],  # NO
    [(0, "rclick {any}")],
]


def make_script(seed, frames, rects):
    rng = random.Random(seed)
    lines = [f"# soak input, seed {seed}"]
    frame = 2
    held_ctrl = False

    def anywhere():
        x, y, w, h = rng.choice(rects)
        return f"{x + rng.randrange(w)} {y + rng.randrange(h)}"

    while frame < frames:
        r = rng.random()
        if r < 0.12:
            for offset, step in rng.choice(MACROS):
                frame += offset
                item = rng.choice(TITLE_ITEMS)
                lines.append(f"{frame} " + step.format(item=f"{item[0]} {item[1]}", any=anywhere(),
                                                        screen=rng.choice(["s", "l", "f1", "f10", "home"])))
            frame += 5
            continue
        if r < 0.45:
            x, y, w, h = rng.choice(rects)
            px, py = x + rng.randrange(w), y + rng.randrange(h)
            event = "click" if rng.random() < 0.6 else "move"
            lines.append(f"{frame} {event} {px} {py}")
        elif r < 0.55:
            lines.append(f"{frame} move {rng.randrange(-20, 1044)} {rng.randrange(-20, 788)}")
        elif r < 0.60:
            lines.append(f"{frame} click {rng.randrange(1024)} {rng.randrange(768)}")
        elif r < 0.65:
            lines.append(f"{frame} rclick {rng.randrange(1024)} {rng.randrange(768)}")
        elif r < 0.70:
            lines.append(f"{frame} wheel {rng.choice([-3, -1, 1, 2])}")
        elif r < 0.72:
            lines.append(f"{frame} {'keyup' if held_ctrl else 'keydown'} ctrl")
            held_ctrl = not held_ctrl
        else:
            key = rng.choice(KEYS)
            if rng.random() > RARE_KEYS.get(key, 1.0):
                key = rng.choice(["return", "up", "down", "left", "right", "s", "l", "f1", "f10"])
            lines.append(f"{frame} key {key}")
        # Mostly quick input, sometimes a pause for fades and pages to finish.
        frame += rng.choice([2, 3, 3, 4, 5, 6, 8, 12, 20, 45])
    return "\n".join(lines) + "\n"


# A line of the game error log as the headless run prints it, and one that names a file.
ERROR_LINE = re.compile(r"\[×\]|:\d+: ")
NAMES_FILE = re.compile(r"\[[^\]]*\.[A-Za-z0-9]{2,4}[^\]]*\]|[^\s:]+\.(txt|csv|lib|bmp|png|sav|dat|ogg)\b", re.I)
# Lines a clean game prints by design: the panic cover's text editor asking to save when the game is
# quit under it.
EXPECTED = re.compile(r"^メモ帳: ")
SANITIZER = re.compile(r"ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer|SUMMARY: \w+Sanitizer")


class Run:
    def __init__(self, name, data, nvx_args=(), save_seed=None, expect_errors=False):
        self.name, self.data, self.nvx_args = name, data, list(nvx_args)
        self.save_seed, self.expect_errors = save_seed, expect_errors


def play(nvx, run, seed, frames, rects, timeout, work):
    """Plays `frames` frames of input (several games when one ends early); a list of problems."""
    problems = []
    played = 0
    part = 0
    save_dir = work / "save"
    if run.save_seed:
        shutil.copytree(run.save_seed, save_dir, dirs_exist_ok=True)
    save_dir.mkdir(parents=True, exist_ok=True)
    while played < frames and not problems:
        script = work / f"input-{part}.txt"
        script.write_text(make_script(seed * 1000 + part, frames - played, rects))
        lock = work / f"lock-{part}"
        lock.mkdir(exist_ok=True)
        env = dict(os.environ, XDG_RUNTIME_DIR=str(lock),
                   ASAN_OPTIONS="detect_leaks=1:abort_on_error=0", UBSAN_OPTIONS="print_stacktrace=1")
        cmd = [nvx, "--headless", "--strict", "--data", str(run.data), "--frames", str(frames - played),
               "--input", str(script), "--save-dir", str(save_dir), "--seed", str(seed)] + run.nvx_args
        try:
            done = subprocess.run(cmd, env=env, capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            problems.append(f"hang: no end within {timeout} s (input {script})")
            break
        err = done.stderr.decode("utf-8", "replace")
        (work / f"nvx-{part}.log").write_text(err)
        ran = re.search(r"ran (\d+) frames", err)
        if SANITIZER.search(err):
            problems.append(f"sanitizer report (log {work}/nvx-{part}.log)")
        lines = err.splitlines()
        expected = run.expect_errors or any(EXPECTED.search(line) for line in lines)
        if done.returncode not in ((0, 3) if expected else (0,)):
            problems.append(f"exit status {done.returncode} (log {work}/nvx-{part}.log)")
        for line in lines:
            if EXPECTED.search(line):
                continue
            if not run.expect_errors and not line.startswith("nvx: ran "):
                problems.append(f"output: {line}")
            elif run.expect_errors and ERROR_LINE.search(line) and not NAMES_FILE.search(line):
                problems.append(f"an error line naming no file: {line}")
        if not ran:
            if not problems:
                problems.append(f"no closing line (log {work}/nvx-{part}.log)")
            break
        played += max(int(ran.group(1)), 1)
        part += 1
    return problems, played


def nvx_arc_pack(arc, out, files, compress):
    cmd = [str(arc), "pack", str(out)] + [str(f) for f in files] + (["--compress"] if compress else []) + ["-q"]
    subprocess.run(cmd, check=True)


def damaged_data(kind, data, gen, arc, work, rng):
    """A copy of the data folder with some shell files of one kind removed or truncated."""
    out = work / f"data-{kind}"
    if out.exists():
        return out
    shutil.copytree(data, out, ignore=shutil.ignore_patterns("CMakeFiles", "*.cmake", "CTestTestfile*"))
    folder, archive, compress, pattern = {
        "pictures": ("system", "system", True, None),
        "definitions": ("sys", "sys", False, re.compile(r"system(3-1|5-1|6-\d|7-1)\.lib$")),
        "lists": ("dat", "dat", False, re.compile(r"リスト")),
    }[kind]
    source = gen / folder
    files = sorted(p for p in source.iterdir() if p.is_file())
    shell = [p for p in files if pattern is None or pattern.search(p.name)]
    if kind == "pictures":
        shell = [p for p in files if not re.match(r"(win|name|icon|sysbtn|title_trial|title_parts)\.", p.name)]
    staged = work / f"stage-{kind}"
    staged.mkdir()
    kept = []
    for p in files:
        if p in shell and rng.random() < 0.5:
            how = rng.choice(["remove", "truncate", "empty", "garbage"])
            if how == "remove":
                continue
            body = p.read_bytes()
            if how == "truncate":
                body = body[: rng.randrange(max(len(body), 1))]
            elif how == "empty":
                body = b""
            else:
                body = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 200)))
            target = staged / p.name
            target.write_bytes(body)
            kept.append(target)
        else:
            kept.append(p)
    (out / f"{archive}.arc").unlink()
    nvx_arc_pack(arc, out / f"{archive}.arc", kept, compress)
    return out


def damaged_saves(nvx, data, work, rng, timeout):
    """A save folder with real saves (quick save, the save screen) and the option file, then damaged."""
    save = work / "saves-made"
    save.mkdir()
    script = work / "make-saves.txt"
    script.write_text("40 key f5\n60 key return\n100 key s\n160 click 200 150\n200 key left\n205 key return\n"
                      "260 rclick 500 500\n300 key f5\n340 key return\n")
    lock = work / "lock-saves"
    lock.mkdir()
    subprocess.run([nvx, "--headless", "--data", str(data), "--frames", "400", "--input", str(script),
                    "--save-dir", str(save), "--start", "main.txt", "--seed", "1"],
                   env=dict(os.environ, XDG_RUNTIME_DIR=str(lock)), capture_output=True, timeout=timeout)
    for p in sorted(save.rglob("*")):
        if not p.is_file():
            continue
        body = p.read_bytes()
        how = rng.choice(["truncate", "flip", "garbage", "keep"])
        if how == "truncate":
            body = body[: rng.randrange(max(len(body), 1))]
        elif how == "flip" and body:
            b = bytearray(body)
            for _ in range(rng.randrange(1, 16)):
                i = rng.randrange(len(b))
                b[i] ^= 1 << rng.randrange(8)
            body = bytes(b)
        elif how == "garbage":
            body = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 4000)))
        p.write_bytes(body)
    # Saves that were never written, in every slot shape: empty, short, oversized garbage.
    (save / "save").mkdir(exist_ok=True)
    (save / "save" / "save01.sav").write_bytes(b"")
    (save / "save" / "save02.sav").write_bytes(b"\xff" * 37)
    (save / "save" / "save03.sav").write_bytes(bytes(rng.randrange(256) for _ in range(300000)))
    return save


KINDS = ["title", "main", "pictures", "definitions", "lists", "saves", "matrix"]
TOUR = ROOT / "tests" / "e2e" / "inputs" / "tour.txt"
TOUR_FRAMES = 2450
# The story's own files, which every scene needs; the matrix damages the shell's.
STORY_PICTURES = re.compile(r"^(win|win_tate|name|icon|sysbtn|title_trial|title_parts|panic|鍵)\.", re.I)


def shell_files(gen):
    """(archive, folder, compress, file) for every file of the shell screens in the unpacked sample."""
    out = []
    for p in sorted((gen / "system").iterdir()):
        if not STORY_PICTURES.match(p.name):
            out.append(("system", "system", True, p))
    for p in sorted((gen / "sys").iterdir()):
        if re.match(r"system(3-1|4|5-1|6-\d|7-1)\.lib$", p.name):
            out.append(("sys", "sys", False, p))
    for p in sorted((gen / "dat").iterdir()):
        if "リスト" in p.name:
            out.append(("dat", "dat", False, p))
    return out


def matrix_case(nvx, data, arc, work, case, timeout):
    """The tour on a data folder with one shell file removed, cut in half or replaced by garbage; the
    error log must name the file whenever the game read it."""
    (archive, folder, compress, victim), how = case
    out = work / f"{victim.stem}-{how}"
    out.mkdir(parents=True)
    game = out / "data"
    game.mkdir()
    for p in data.iterdir():
        if p.suffix == ".arc" or p.name in ("nvx.ini", "movie"):
            (game / p.name).symlink_to(p.resolve())
    files = []
    for p in sorted(victim.parent.iterdir()):
        if p != victim:
            files.append(p)
        elif how != "removed":
            body = p.read_bytes()
            body = body[: len(body) // 2] if how == "halved" else bytes((i * 37 + 11) & 255 for i in range(97))
            (out / p.name).write_bytes(body)
            files.append(out / p.name)
    (game / f"{archive}.arc").unlink()
    nvx_arc_pack(arc, game / f"{archive}.arc", files, compress)
    save, lock = out / "save", out / "lock"
    save.mkdir()
    lock.mkdir()
    cmd = [nvx, "--headless", "--strict", "--data", str(game), "--frames", str(TOUR_FRAMES), "--input", str(TOUR),
           "--save-dir", str(save), "--seed", "1", "--start", "main.txt:afterword"]
    env = dict(os.environ, XDG_RUNTIME_DIR=str(lock), UBSAN_OPTIONS="print_stacktrace=1")
    label = f"{victim.name} {how}"
    try:
        done = subprocess.run(cmd, env=env, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return label, [f"hang: no end within {timeout} s"], ""
    err = done.stderr.decode("utf-8", "replace")
    (out / "nvx.log").write_text(err)
    problems = []
    if SANITIZER.search(err):
        problems.append(f"sanitizer report (log {out}/nvx.log)")
    if done.returncode not in (0, 3):
        problems.append(f"exit status {done.returncode} (log {out}/nvx.log)")
    for line in err.splitlines():
        if ERROR_LINE.search(line) and not NAMES_FILE.search(line):
            problems.append(f"an error line naming no file: {line}")
    named = victim.name.lower() in err.lower()
    if not problems:
        shutil.rmtree(out, ignore_errors=True)
    return label, problems, "" if named else "not named"


def run_matrix(args, arc, work):
    from concurrent.futures import ThreadPoolExecutor
    gen = args.gen or args.data.parent / "sample-gen"
    cases = [(f, how) for f in shell_files(gen) for how in ("removed", "halved", "garbage")]
    failed = 0
    unnamed = []
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for label, problems, note in pool.map(
                lambda c: matrix_case(args.nvx, args.data, arc, work / "matrix", c, args.timeout), cases):
            print(f"{'FAIL' if problems else 'ok  '} {label}" + (f" ({note})" if note else ""), flush=True)
            for p in problems[:10]:
                print(f"    {p}")
            failed += bool(problems)
            if note:
                unnamed.append(label)
    if unnamed:
        print(f"{len(unnamed)} damaged file(s) never named in the error log (unread by the tour, or unreported)")
    return failed


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--nvx", required=True)
    ap.add_argument("--data", required=True, type=Path)
    ap.add_argument("--gen", type=Path, help="the unpacked sample (default: DATA/../sample-gen)")
    ap.add_argument("--nvx-arc", help="default: nvx-arc beside nvx")
    ap.add_argument("--frames", type=int, default=3000)
    ap.add_argument("--seeds", default="1,2,3")
    ap.add_argument("--only", default=",".join(KINDS))
    ap.add_argument("--timeout", type=int, default=300)
    ap.add_argument("--out", type=Path, help="work folder (default: a temporary one)")
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    ap.add_argument("--jobs", type=int, default=4, help="matrix runs at a time")
    args = ap.parse_args()
    try:
        seeds = [int(s) for s in args.seeds.split(",")]
    except ValueError:
        ap.error("--seeds wants whole numbers")
    kinds = args.only.split(",")
    if any(k not in KINDS for k in kinds):
        ap.error(f"--only takes some of {','.join(KINDS)}")
    gen = args.gen or args.data.parent / "sample-gen"
    arc = args.nvx_arc or str(Path(args.nvx).with_name("nvx-arc"))
    work = args.out or Path(tempfile.mkdtemp(prefix="nvx-soak-"))
    if args.out:
        shutil.rmtree(work, ignore_errors=True)
        work.mkdir(parents=True)
    rects = button_rects()
    failed = 0
    if "matrix" in kinds:
        kinds.remove("matrix")
        failed += run_matrix(args, arc, work)
    for seed in seeds:
        rng = random.Random(seed)
        for kind in kinds:
            run_dir = work / f"{kind}-{seed}"
            run_dir.mkdir()
            if kind == "title":
                run = Run(kind, args.data)
            elif kind == "main":
                run = Run(kind, args.data, ["--start", "main.txt"])
            elif kind == "saves":
                run = Run(kind, args.data, ["--start", "main.txt"],
                          save_seed=damaged_saves(args.nvx, args.data, run_dir, rng, args.timeout),
                          expect_errors=True)
            else:
                data = damaged_data(kind, args.data, gen, arc, run_dir, rng)
                run = Run(kind, data, [] if seed % 2 else ["--start", "main.txt"], expect_errors=True)
            problems, played = play(args.nvx, run, seed, args.frames, rects, args.timeout, run_dir)
            print(f"{'FAIL' if problems else 'ok  '} {kind} seed {seed}: {played} frames", flush=True)
            for p in problems[:10]:
                print(f"    {p}")
            if problems:
                failed += 1
            elif not args.keep:
                shutil.rmtree(run_dir, ignore_errors=True)
    if failed:
        print(f"{failed} run(s) failed; their folders are in {work}")
    elif not args.keep and not args.out:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
