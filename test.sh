#!/usr/bin/env bash
# Builds Kostmo and runs every test, then the whole suite again under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOSTMO_STRICT=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

if [ "${KOSTMO_SKIP_SANITIZERS:-0}" != "1" ]; then
  cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DKOSTMO_SANITIZE=ON -DKOSTMO_BENCH=OFF -DKOSTMO_STRICT=ON >/dev/null
  cmake --build build/asan -j "$jobs"
  # Leak checking is off: Qt and fontconfig keep caches alive until exit.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build/asan --output-on-failure -j "$jobs"
fi
