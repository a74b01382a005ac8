#!/usr/bin/env bash
# Sets up, builds the engine and the demo game, and plays it: in a window when
# a display exists, otherwise headless with a few screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target quor quor-headless demo_game

game=build/games/demo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/quor "$game"
fi
shots=build/demo-shots
mkdir -p "$shots"
build/tools/quor-headless --game "$game" --frames 4800 \
  --events games/demo/demo.events \
  --shot 50="$shots/1-title.png" --shot 200="$shots/2-prologue.png" \
  --shot 1000="$shots/3-picture-tour.png" --shot 3795="$shots/4-speaker-and-buttons.png" \
  --shot 4290="$shots/5-face.png" --shot 4415="$shots/6-menu.png" \
  --shot 4575="$shots/7-click-map.png" --shot 4700="$shots/8-falling-stars.png" \
  --wav "$shots/demo.wav"
echo "No display: played headless; screenshots and the sound (demo.wav) are in $shots/"
