#!/usr/bin/env python3
"""Plays the sample game headless and strict with an input script and checks lines of --dump-channels:
each expected line must be in the dump as it is (the sound room's track on system channel 1, say)."""
import argparse
import os
import subprocess
import sys


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--nvx", required=True)
    ap.add_argument("--data", required=True, help="the packed sample (build/sample)")
    ap.add_argument("--input", required=True)
    ap.add_argument("--frames", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--expect", action="append", default=[], help="a line the dump must hold")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    dump_path = os.path.join(args.out, "channels.txt")
    # A private folder for the single-instance lock, so that runs in parallel do not meet.
    runtime = os.path.join(args.out, "run")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    save = os.path.join(args.out, "save")
    os.makedirs(save, exist_ok=True)
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    run = subprocess.run([args.nvx, "--headless", "--strict", "--data", args.data, "--save-dir", save, "--seed", "1",
                          "--input", args.input, "--frames", args.frames, "--dump-channels", dump_path], env=env)
    if run.returncode != 0:
        print("FAIL: nvx exited with %d" % run.returncode)
        return 1
    with open(dump_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    failed = 0
    for line in args.expect:
        ok = line in lines
        failed += not ok
        print("%s: %s" % ("ok" if ok else "FAIL", line))
    if failed:
        print("the dump:\n" + "\n".join(l for l in lines if l.startswith("s")))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
