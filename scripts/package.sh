#!/usr/bin/env bash
# Builds the Debian package kostmo_2.0.*_amd64.deb into build/package/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DKOSTMO_TESTS=OFF -DKOSTMO_BENCH=OFF >/dev/null
cmake --build build/package -j "${KOSTMO_JOBS:-$(nproc)}"
(cd build/package && cpack -G DEB >/dev/null)
ls build/package/kostmo_*.deb
