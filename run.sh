#!/usr/bin/env bash
# Builds Kostmo and starts it; the first start installs the program directory with the seed data.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKOSTMO_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release --target kostmo -j "$(nproc)"
exec build/release/kostmo "$@"
