#!/bin/sh
# Lays out a program directory from a directory of fresh program files: the four programs and
# the help file beside each other, and an empty data directory when there is none.
#
#   lay_out.sh FRESH_DIR PROGRAM_DIR CARRY_SETTINGS [--default-settings]
#
# The settings live inside the program files, so a plain copy of fresh programs would undo
# everything set with setup.exe (and the checker's remembered directory). CARRY_SETTINGS (the
# carry_settings tool) writes the settings of the programs already installed into the fresh
# copies first, unless --default-settings asks for the shipped ones. The fresh files are made
# beside the old ones and then renamed over them, so a program that is running keeps running
# from its old file, and a lay-out cut short leaves the old programs whole.
set -eu

fresh=$1
program_dir=$2
carry=$3
keep_settings=yes
case "${4:-}" in
  "") ;;
  --default-settings) keep_settings=no ;;
  *) echo "usage: $0 FRESH_DIR PROGRAM_DIR CARRY_SETTINGS [--default-settings]" >&2; exit 2 ;;
esac

mkdir -p "$program_dir/data"
stage=$(mktemp -d "$program_dir/.install-XXXXXX")
trap 'rm -rf "$stage"' EXIT
for file in quillmar.exe setup.exe quilnote.exe quilport.exe quillmar.hlp; do
  cp "$fresh/$file" "$stage/$file"
done

if [ "$keep_settings" = yes ]; then
  for program in quillmar.exe quilnote.exe; do
    if [ -f "$program_dir/$program" ]; then
      "$carry" "$program_dir/$program" "$stage/$program"
    fi
  done
fi
for file in "$stage"/*; do
  mv -f "$file" "$program_dir/"
done
