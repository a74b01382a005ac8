#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test:
# the unit and integration tests, the demo game played headless, and a short
# run of each fuzz target under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
if [ -f scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh "${QUOR_FUZZ_SECONDS:-30}"
fi
echo "test.sh: all tests passed"
