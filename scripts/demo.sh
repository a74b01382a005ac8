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
build/tools/quor-headless --game "$game" --frames 400 \
  --events games/demo/demo.events \
  --shot 30="$shots/title.png" --shot 200="$shots/story.png" --shot 390="$shots/later.png"
echo "No display: played headless; screenshots are in $shots/"
