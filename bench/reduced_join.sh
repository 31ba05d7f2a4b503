#!/usr/bin/env bash
# The window's reduced-size join at its largest common use: 300 photos of
# 4000 x 3000 stacked at 50 % (2000 x 450,000 out), against reading, scaling and
# writing the same photos on their own. Prints wall time, CPU time and peak
# resident memory (from /usr/bin/time) of each.
#
#   bench/reduced_join.sh <bin dir>    e.g. bench/reduced_join.sh build/release/bin
#
# Needs the benchmarks built (-DOVINTA_BENCH=ON), ImageMagick (to make six photos
# once, into $BENCH_DIR, default /tmp/ovinta-bench) and GNU time. BENCH_PHOTOS sets
# the number of photos (default 300); the six are listed over and over, each time
# under a name of its own (hard links), as a folder of photos would be.
set -euo pipefail

bin=$(realpath "${1:?usage: bench/reduced_join.sh <bin dir>}")
work=${BENCH_DIR:-/tmp/ovinta-bench}
count=${BENCH_PHOTOS:-300}
for tool in convert /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (apt-get install imagemagick time)"; exit 1; }
done
[ -x "$bin/bench_reduced_join" ] || { echo "bench: $bin/bench_reduced_join is missing (configure with -DOVINTA_BENCH=ON)"; exit 1; }
mkdir -p "$work/photos" "$work/reduced/list" "$work/reduced/out" "$work/reduced/temp"

for seed in 1 2 3 4 5 6; do
  f="$work/photos/photo$seed.jpg"
  [ -s "$f" ] || { echo "bench: making $f"; convert -size 4000x3000 -seed "$seed" plasma:fractal -quality 90 "$f"; }
done
list="$work/reduced/list.txt"
rm -f "$work/reduced/list/"* "$list"
for ((i = 1; i <= count; i++)); do
  name=$(printf 'IMG_%04d.jpg' "$i")
  ln "$work/photos/photo$(( (i - 1) % 6 + 1 )).jpg" "$work/reduced/list/$name"
  echo "$work/reduced/list/$name" >> "$list"
done

report() {  # label, then the command
  local label=$1; shift
  local times
  times=$( { /usr/bin/time -f '%e %U %S %M' "$@" >/dev/null; } 2>&1 | tail -1 )
  read -r wall user sys kb <<<"$times"
  printf '  %-44s %7.1f s wall %7.1f s CPU %8.1f MB peak\n' "$label" "$wall" \
    "$(echo "$user + $sys" | bc)" "$(echo "scale=1; $kb / 1024" | bc)"
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "$count photos of 4000 x 3000 (JPEG, 3.3 MB each), stacked at 50 % (2000 x $((count * 1500)) out)"
rm -f "$work/reduced/out/"*
report "reduced-size join (the window's)" env TEMP="$work/reduced/temp" \
  "$bin/bench_reduced_join" join "$list" "$work/reduced/out" 50
ls -l "$work/reduced/out"
report "read, scale and write alone" "$bin/bench_reduced_join" alone "$list" "$work/reduced/alone.png" 50
report "converting each photo to a bitmap alone" bash -c \
  "while read -r p; do cp \"\$p\" '$work/reduced/temp/c.jpg'; '$bin/nconvert' -out bmp '$work/reduced/temp/c.jpg'; done < '$list'"
rm -rf "$work/reduced/temp" "$work/reduced/alone.png" "$work/reduced/out/joined.png"
