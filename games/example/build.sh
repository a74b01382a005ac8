#!/bin/sh
# Builds the example game into a game folder:  sh build.sh [GAME_FOLDER]
# (default: "game" beside this script). The quor tools must be on PATH.
set -e
src=$(dirname "$0")
game=${1:-$src/game}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$game"
quor-config build "$src/config.toml" -o "$game/_CONFIG.QRX"
quorc --encoding utf8 --config "$game/_CONFIG.QRX" -o "$work" "$src/scripts"
quor-arc pack --kind scripts -o "$game/qx_scr.qrx" "$work"/*.CMP
quor-arc pack --kind pictures -o "$game/qx_gra.qrx" "$src"/pictures/*.png
quor-wady encode "$src/music/M01.wav" "$work/M01.wady"
quor-arc pack --kind music -o "$game/qx_bgm.qrx" "$work/M01.wady"
