#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit, screen and terminal
# tests, the screen and terminal tests again at a few hard dates, the Debian package built,
# checked and tried unpacked, then the same tests on a sanitizer build, then the fuzz targets
# for a short while.
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
scripts/date_sweep.sh build
tests/package/package_test.sh
scripts/sanitize.sh
scripts/fuzz.sh
