#!/usr/bin/env python3
"""Seeds for fuzz_movie: small MPEG-1 and MPEG-2 movies made with libavcodec's encoders by nvx-moviegen
(its path the first argument, default build/bin/nvx-moviegen), one disguised with the fuzz key, a cut one,
and playlists that must open nothing."""
import os
import subprocess
import sys

import seedlib


def main():
    tool = sys.argv[1] if len(sys.argv) > 1 else os.path.join(seedlib.ROOT, "build", "bin", "nvx-moviegen")
    out = seedlib.corpus_dir("movie")
    subprocess.run([tool, "--seeds", out], check=True)
    with open(os.path.join(out, "tiny.mpg"), "rb") as f:
        tiny = f.read()
    seedlib.write_seeds(out, {
        "cut.mpg": tiny[:len(tiny) // 2],
        "concat": "ffconcat version 1.0\nfile tiny.mpg\nfile /etc/passwd\n",
        "hls": "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\ntiny.mpg\n#EXT-X-ENDLIST\n",
    })


if __name__ == "__main__":
    main()
