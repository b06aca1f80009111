#!/usr/bin/env bash
# Builds Kostmo and runs every test, then the whole suite again under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

# Every C++ file as .clang-format lays it out.
if command -v clang-format >/dev/null && [ -d .git ]; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
else
  echo "Note: clang-format is not installed; the layout of the sources was not checked."
fi

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOSTMO_STRICT=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

# The menu entry and the AppStream metadata as `cmake --install` puts them.
stage="$PWD/build/test/stage"
rm -rf "$stage"
cmake --install build/test --prefix "$stage" >/dev/null
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$stage/share/applications/de.kostmo.Kostmo.desktop"
else
  echo "Note: desktop-file-validate is not installed; the menu entry was not checked."
fi
mime_xml="$stage/share/mime/packages/de.kostmo.Kostmo.xml"
if command -v update-mime-database >/dev/null; then
  scripts/check-mime.sh "$mime_xml"
else
  echo "Note: update-mime-database is not installed; the Meal-Master file type was not checked."
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$stage/share/metainfo/de.kostmo.Kostmo.metainfo.xml"
else
  echo "Note: appstreamcli is not installed; the AppStream metadata was not checked."
fi

if [ "${KOSTMO_SKIP_SANITIZERS:-0}" != "1" ]; then
  cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DKOSTMO_SANITIZE=ON -DKOSTMO_BENCH=OFF -DKOSTMO_STRICT=ON >/dev/null
  cmake --build build/asan -j "$jobs"
  # Leak checking is off: Qt and fontconfig keep caches alive until exit.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build/asan --output-on-failure -j "$jobs"
fi
