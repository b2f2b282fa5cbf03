#!/usr/bin/env bash
# Installs what is missing, builds, lays out the program directory c:\quillmar\ (drive C: is
# your home directory) with an empty data directory, and starts the contact manager.
#
#   ./run.sh                      keeps the settings of programs installed before
#   ./run.sh --default-settings   installs the shipped settings instead (a forgotten password)
#   ./run.sh --demo               also makes the demo family DEMO, unless there is one already
set -euo pipefail
cd "$(dirname "$0")"

settings=()
demo=no
for option in "$@"; do
  case "$option" in
    --default-settings) settings=(--default-settings) ;;
    --demo) demo=yes ;;
    *) echo "usage: $0 [--default-settings] [--demo]" >&2; exit 2 ;;
  esac
done

scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j"$(nproc)"

drive_c="${QUILLMAR_DRIVE_C:-$HOME}"
program_dir="$drive_c/quillmar"
scripts/install.sh build "$program_dir" "${settings[@]}"
if [ "$demo" = yes ]; then
  scripts/demo_family.sh "$program_dir"
fi

cd "$program_dir"
exec ./quillmar.exe
