#!/usr/bin/env bash
# Builds Tavrel Screenshot and runs it. On a machine with no display it starts
# a private virtual display (Xvfb with a window manager and a tray host) and
# runs the program there.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

if [[ -n "${DISPLAY:-}" ]]; then
  exec ./build/tavrel-screenshot
fi

exec ./scripts/virtual-display.sh ./build/tavrel-screenshot
