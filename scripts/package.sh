#!/usr/bin/env bash
# Builds the Debian package quillmar_VERSION_ARCH.deb in the top directory, from a Release build
# in build-package/. Install it with: sudo apt install ./quillmar_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQUILLMAR_PACKAGE=ON \
  >/dev/null
cmake --build build-package -j"$(nproc)"
(cd build-package && cpack -G DEB >/dev/null)
cp build-package/quillmar_*.deb .
ls quillmar_*.deb
