#!/usr/bin/env bash
# Installs what is missing, builds, lays out the program directory c:\quillmar\ (drive C: is
# your home directory) with an empty data directory, and starts the contact manager.
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j"$(nproc)"

drive_c="${QUILLMAR_DRIVE_C:-$HOME}"
program_dir="$drive_c/quillmar"
mkdir -p "$program_dir/data"
cmake --install build --prefix "$program_dir" >/dev/null

cd "$program_dir"
exec ./quillmar.exe
