#!/usr/bin/env bash
# Times "Add All" and a drop of a folder tree, and how often the window's events
# are handled meanwhile. Builds the benchmark on request against build/<preset>.
#   bench/scan_bench.sh [files] [files-per-folder]    (defaults: 20000 50)
#   PRESET=release bench/scan_bench.sh 20000 20000    (every file in one folder)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(dirname "$here")"
preset="${PRESET:-dev}"
build="$repo/build/$preset"
cmake --preset "$preset" -S "$repo" >/dev/null
cmake --build "$build" --target gui -j "${JOBS:-2}" >/dev/null
cmake -S "$here/scan" -B "$build/scan_bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DOVINTA_BUILD_DIR="$build" >/dev/null
cmake --build "$build/scan_bench" >/dev/null
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/scan_bench/scan_bench" "$@"
