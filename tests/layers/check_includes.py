#!/usr/bin/env python3
"""Checks that includes point down the layers: every quoted include of a file under src/ names a folder
of the same or a lower layer, the two wings (graphics and sound; app and movie) never meet, and no file
outside src/platform/sdl includes SDL."""
import pathlib
import re
import sys

# Layer of each top folder of src/; folders on the same level must not include each other.
RANK = {"platform": 0, "core": 1, "resource": 2, "graphics": 3, "sound": 3, "movie": 4, "app": 4,
        "script": 5, "game": 6}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path: pathlib.Path, src: pathlib.Path) -> str:
    rel = path.relative_to(src)
    return rel.parts[0] if len(rel.parts) > 1 else "main"


def main() -> int:
    src = pathlib.Path(sys.argv[1]).resolve()
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        layer = layer_of(path, src)
        in_sdl = path.is_relative_to(src / "platform" / "sdl")
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.groups()
            where = f"{path.relative_to(src.parent)}:{number}"
            if kind == "<":
                if name.startswith("SDL") and not in_sdl:
                    faults.append(f"{where}: SDL is included outside src/platform/sdl: {name}")
                continue
            target = name.split("/")[0]
            if target not in RANK:
                continue
            if layer == "main":
                continue
            if target == layer:
                if target == "platform" and name.startswith("platform/sdl/") and not in_sdl:
                    faults.append(f"{where}: {name}: only main chooses the SDL backend")
                continue
            if RANK[target] >= RANK[layer]:
                faults.append(f"{where}: {layer} includes {name} (same or higher layer)")
            elif layer not in ("platform",) and name.startswith("platform/headless/"):
                faults.append(f"{where}: {name}: only main and the platform choose a concrete backend")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
