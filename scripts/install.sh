#!/usr/bin/env bash
# Lays out a program directory from a build: the programs and the help file beside each other,
# and an empty data directory when there is none, keeping the settings of the programs installed
# before (see package/lay_out.sh, which the Debian package's commands use too).
#
#   scripts/install.sh BUILD_DIR PROGRAM_DIR [--default-settings]
set -euo pipefail

build=$1
program_dir=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)

fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
cmake --install "$build" --prefix "$fresh" >/dev/null
"$source_dir/package/lay_out.sh" "$fresh" "$program_dir" "$build/tools/carry_settings" "${@:3}"
