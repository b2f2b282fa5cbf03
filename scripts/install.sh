#!/usr/bin/env bash
# Lays out a program directory from a build: the three programs and the help file beside each
# other, and an empty data directory when there is none.
#
#   scripts/install.sh BUILD_DIR PROGRAM_DIR [--default-settings]
#
# The settings live inside the program files, so a plain copy of fresh programs would undo
# everything set with setup.exe (and the checker's remembered directory). The settings of the
# programs already installed are carried into the fresh copies first, unless --default-settings
# asks for the shipped ones. The fresh files are made beside the old ones and then renamed over
# them, so a program that is running keeps running from its old file.
set -euo pipefail

build=$1
program_dir=$2
keep_settings=yes
case "${3:-}" in
  "") ;;
  --default-settings) keep_settings=no ;;
  *) echo "usage: $0 BUILD_DIR PROGRAM_DIR [--default-settings]" >&2; exit 2 ;;
esac

mkdir -p "$program_dir/data"
stage=$(mktemp -d "$program_dir/.install-XXXXXX")
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage" >/dev/null

if [ "$keep_settings" = yes ]; then
  for program in quillmar.exe quilnote.exe; do
    if [ -f "$program_dir/$program" ]; then
      "$build/tools/carry_settings" "$program_dir/$program" "$stage/$program"
    fi
  done
fi
for file in "$stage"/*; do
  mv -f "$file" "$program_dir/"
done
