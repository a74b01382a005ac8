#!/usr/bin/env bash
# Installs every Debian package the engine, its tools, tests and benchmarks need.
# Idempotent and non-interactive; fetches nothing but Debian packages.
set -euo pipefail

packages=(
  build-essential g++ clang libclang-rt-dev cmake ninja-build ccache pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev libvorbis-dev libogg-dev libpng-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core xvfb xauth libx11-dev xdotool
  libgtest-dev libgmock-dev libbenchmark-dev valgrind
  libcli11-dev libtomlplusplus-dev nlohmann-json3-dev libinih-dev
  help2man dpkg-dev file
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
