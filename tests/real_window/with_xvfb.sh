#!/usr/bin/env bash
# Runs a command against a fresh Xvfb of the given screen (WxHxDEPTH), on a
# display number the server picks itself, and stops the server after.
# Exit 77 (ctest: skipped) when no X server can be started here. With
# --dpi the server states that density (its screen's size in millimetres).
#   with_xvfb.sh [--dpi N] 1280x720x24 COMMAND [ARGUMENTS...]
set -u
dpi=()
if [ "$1" = --dpi ]; then
  dpi=(-dpi "$2")
  shift 2
fi
screen=$1
shift
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with_xvfb: Xvfb is not installed, so the real-window test is skipped"
  exit 77
fi
dir=$(mktemp -d) || exit 1
pid=
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "$screen" "${dpi[@]}" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
pid=$!
# The server writes its display number once it accepts connections.
for _ in $(seq 1 200); do
  grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null && break
  if ! kill -0 "$pid" 2>/dev/null; then break; fi
  sleep 0.05
done
if ! grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; then
  echo "with_xvfb: Xvfb could not start, so the real-window test is skipped:"
  cat "$dir/log"
  exit 77
fi

DISPLAY=":$(cat "$dir/display")" QUOR_XVFB_SCREEN="$screen" "$@"
status=$?
exit "$status"
