#!/usr/bin/env bash
# Times "Add All" and a drop of a folder tree, and how often the window's events
# are handled meanwhile. Builds the benchmark on request in build/<preset>
# (configured with -DOVINTA_BENCH=ON).
#   bench/scan_bench.sh [files] [files-per-folder]    (defaults: 20000 50)
#   PRESET=release bench/scan_bench.sh 20000 20000    (every file in one folder)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(dirname "$here")"
preset="${PRESET:-dev}"
build="$repo/build/$preset"
cmake --preset "$preset" -S "$repo" -DOVINTA_BENCH=ON >/dev/null
cmake --build "$build" --target bench_scan_bench -j "${JOBS:-2}" >/dev/null
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/bin/bench_scan_bench" "$@"
