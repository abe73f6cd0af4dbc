#!/usr/bin/env bash
# Plays the packed sample game: in a window when there is a display, else headless with a short report.
set -euo pipefail
build=${1:-build}
data="$build/sample"
if [ ! -d "$data" ]; then
  echo "the sample game has not been packed into $data" >&2
  exit 1
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/bin/nvx" --data "$data"
fi
echo "no display: playing the sample game headless for 300 frames"
exec "$build/bin/nvx" --data "$data" --headless --frames 300
