#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are missing: the build's and the
# tests'.
set -euo pipefail
cd "$(dirname "$0")"

mapfile -t packages < <(grep -v '^#' packages.txt | grep -v '^$')

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
elif command -v sudo >/dev/null; then
  sudo apt-get update
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
else
  echo "Please install these Debian packages as root: ${missing[*]}" >&2
  exit 1
fi
