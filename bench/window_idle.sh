#!/usr/bin/env bash
# What the engine costs while the player only looks: the demo game in a real
# window on a private Xvfb (software presents, no GPU, no sound card), its
# process CPU time over a span of seconds while the title menu waits (nothing
# moves) and then at the first click wait of the story (the click-wait icon
# animates), with the resident memory beside that of the same scene played
# headless. Run by hand after building quor, quor-headless and demo_game:
#   bash bench/window_idle.sh [BUILD_DIR] [SECONDS]
# It needs Xvfb and xdotool (scripts/setup.sh installs both). The figures are
# percent of one core; other work on the machine makes them noisier, not
# larger, as CPU time counts only this process.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-10}
game="$build/games/demo"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window_idle: $tool is not installed" >&2; exit 1; }
done
[ -x "$build/quor" ] && [ -f "$game/_CONFIG.QRX" ] || {
  echo "window_idle: build quor, quor-headless and demo_game in $build first" >&2
  exit 1
}

dir=$(mktemp -d)
server= engine=
cleanup() {
  [ -n "$engine" ] && kill "$engine" 2>/dev/null && wait "$engine" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# A screen larger than the 1280x720 game, so that the window opens at
# magnification 1 with its menu bar.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
for _ in $(seq 1 200); do
  grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null && break
  sleep 0.05
done
export DISPLAY=":$(cat "$dir/display")"
# The player's environment: no driver chosen for SDL, no sound card.
unset SDL_VIDEODRIVER SDL_AUDIODRIVER

(cd "$game" && exec "$build/quor" . --save-dir "$dir/save" >"$dir/engine.log" 2>&1) &
engine=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$engine" | head -n 1)

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$engine/stat"; }
# Percent of one core over `seconds`, from the process's user and system time.
measure() {
  local before after
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" \
    'BEGIN { printf "%.1f", 100 * t / hz / s }'
}
resident_kib() { awk '/^VmRSS/ {print $2}' "/proc/$engine/status"; }

# The title: its picture, then the menu of four buttons waits for a click.
sleep 3
title=$(measure)
# The first button (drawing surface 640,600; the window adds its 20-pixel
# menu bar), the name entry confirmed empty (the default name), then the
# first page types and waits for a click with its animated icon. The mouse
# leaves the picture so that no hover changes anything.
xdotool mousemove --window "$window" 640 620 click 1
sleep 2
xdotool key --window "$window" Return
sleep 4
xdotool mousemove --window "$window" 1279 739
sleep 1
click_wait=$(measure)
window_rss=$(resident_kib)

# The same scene played headless to the same point, for its resident memory.
cat >"$dir/idle.events" <<'EOF'
60 click 640 600
110 key 28
EOF
/usr/bin/time -f '%M' -o "$dir/headless.rss" "$build/tools/quor-headless" --game "$game" --frames 500 \
  --events "$dir/idle.events" --save-dir "$dir/headless-save" >/dev/null 2>&1
headless_rss=$(tail -n 1 "$dir/headless.rss")

echo "title menu, nothing moves:       ${title}% of one core"
echo "first click wait, icon animates: ${click_wait}% of one core"
echo "resident memory: window ${window_rss} KiB, headless ${headless_rss} KiB"
if grep -q . "$dir/engine.log"; then
  echo "the engine printed $(wc -l <"$dir/engine.log") lines on the terminal, the first:"
  head -n 3 "$dir/engine.log"
fi
