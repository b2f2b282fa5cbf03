#!/usr/bin/env bash
# Installs what is missing, builds, lays out the program directory c:\quillmar\ (drive C: is
# your home directory) with an empty data directory, and starts the contact manager.
#
#   ./run.sh                      keeps the settings of programs installed before
#   ./run.sh --default-settings   installs the shipped settings instead (a forgotten password)
set -euo pipefail
cd "$(dirname "$0")"

settings=()
case "${1:-}" in
  "") ;;
  --default-settings) settings=(--default-settings) ;;
  *) echo "usage: $0 [--default-settings]" >&2; exit 2 ;;
esac

scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j"$(nproc)"

drive_c="${QUILLMAR_DRIVE_C:-$HOME}"
program_dir="$drive_c/quillmar"
scripts/install.sh build "$program_dir" "${settings[@]}"

cd "$program_dir"
exec ./quillmar.exe
