#!/usr/bin/env bash
# Joins the same generated screenshots with tavlomer, `vips arrayjoin` and ImageMagick
# and prints, for each, the best wall time of a few runs, its CPU time, CPU/wall, peak
# memory and the output size; then checks that the joins hold the same pixels.
#
#   bench/compare_join.sh [build dir] [count] [width] [height] [runs]
#
# The build dir needs bench_encode_bench (configure with -DOVINTA_BENCH=ON) and
# tavlomer; defaults: build/bench, 4 screenshots of 2560 x 1440, 3 runs.
set -euo pipefail
build="${1:-build/bench}"
count="${2:-4}"
width="${3:-2560}"
height="${4:-1440}"
runs="${5:-3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$build/bin/bench_encode_bench" --count "$count" --width "$width" --height "$height" \
  --inputs "$work" --out "$work/encoded.png" --no-reference >/dev/null
inputs=()
for i in $(seq 1 "$count"); do inputs+=("$work/shot$i.png"); done
printf '%s\n' "${inputs[@]}" >"$work/filelist.txt"
echo "inputs: $count screenshots of $width x $height ($(du -cb "${inputs[@]}" | tail -1 | cut -f1) bytes)"

# measure <name> <output> <command...>: best wall of $runs runs, with that run's figures.
measure() {
  local name="$1" output="$2"
  shift 2
  local best=""
  for _ in $(seq 1 "$runs"); do
    rm -f "$output"
    if ! /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>"$work/errors"; then
      echo "$name     failed: $(tail -1 "$work/errors")"
      return 0
    fi
    read -r wall user sys rss <"$work/time"
    if [ -z "$best" ] || awk -v a="$wall" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
      best="$wall $user $sys $rss"
    fi
  done
  read -r wall user sys rss <<<"$best"
  awk -v n="$name" -v w="$wall" -v u="$user" -v s="$sys" -v r="$rss" -v b="$(stat -c %s "$output")" \
    'BEGIN { c = u + s; printf "%-10s wall %6.2f s  cpu %6.2f s  cpu/wall %4.2f  peak %7d KiB  size %9d bytes\n",
             n, w, c, (w > 0 ? c / w : 0), r, b }'
}

measure tavlomer "$work/tavlomer.png" "$build/bin/tavlomer" horizontal "$work/filelist.txt" "$work/tavlomer.png"
measure vips "$work/vips.png" vips arrayjoin "${inputs[*]}" "$work/vips.png"
measure magick "$work/magick.png" convert "${inputs[@]}" +append "$work/magick.png"

# Same pixels? vips compares pictures of any size: the smallest of the per-pixel
# equality tests is 255 when every pixel and channel is equal.
for other in vips magick; do
  [ -f "$work/$other.png" ] || continue
  vips relational "$work/tavlomer.png" "$work/$other.png" "$work/equal.v" equal
  if [ "$(vips min "$work/equal.v")" = "255.000000" ]; then
    echo "tavlomer and $other: same pixels"
  else
    echo "tavlomer and $other: pixels differ"
  fi
done
