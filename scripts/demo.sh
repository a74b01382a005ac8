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
# A save folder of the demo's own, emptied first: the first run saves into
# the first slot through the save screen, and the second run loads it back.
# The given dates make the saves' summaries the same on every run.
saves="$shots/save"
rm -rf "$saves"
mkdir -p "$shots"
build/tools/quor-headless --game "$game" --frames 8300 \
  --events games/demo/demo.events --save-dir "$saves" --date 2031-02-03T19:30:00 \
  --shot 50="$shots/01-title.png" --shot 105="$shots/02-name-entry.png" \
  --shot 260="$shots/03-prologue.png" --shot 1060="$shots/04-picture-tour.png" \
  --shot 3790="$shots/05-right-click-panel.png" --shot 3855="$shots/06-speaker-and-buttons.png" \
  --shot 4060="$shots/07-quit-question.png" --shot 4350="$shots/08-face.png" \
  --shot 4475="$shots/09-menu.png" --shot 4635="$shots/10-click-map.png" \
  --shot 4760="$shots/11-falling-stars.png" --shot 5600="$shots/12-staff-roll.png" \
  --shot 4558="$shots/13-save-screen.png" --shot 4564="$shots/14-overwrite-question.png" \
  --shot 214="$shots/17-settings.png" --shot 222="$shots/18-font-list.png" \
  --shot 3907="$shots/19-backlog-screen.png" --shot 6940="$shots/20-gallery-zoom.png" \
  --shot 7100="$shots/21-gallery-pan.png" --shot 7420="$shots/22-scene-recollection.png" \
  --shot 7560="$shots/23-scene-replay.png" --shot 7920="$shots/24-music-room.png" \
  --shot 8200="$shots/25-opening-movie.png" \
  --wav "$shots/demo.wav"
# The game is started again and loads the first slot through the load screen.
build/tools/quor-headless --game "$game" --frames 370 \
  --events games/demo/demo-load.events --save-dir "$saves" --date 2031-02-04T21:00:00 \
  --shot 176="$shots/15-load-screen.png" --shot 250="$shots/16-loaded-game.png"
echo "No display: played headless (twice: saved, then loaded back); screenshots and the sound (demo.wav) are in $shots/"
