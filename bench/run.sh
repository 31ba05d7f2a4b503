#!/usr/bin/env bash
# Times the joiner and the converter against libvips and ImageMagick on the same
# inputs: wall time, CPU time, peak memory (maximum resident set size, as
# /usr/bin/time reports it) and output size, with ratios to ours.
#
#   bench/run.sh <bin dir>        e.g. bench/run.sh build/release/bin
#
# Inputs are screenshot-like pictures (title bar, sidebar, lines of text, a photo-like
# area), generated once with ImageMagick into $BENCH_DIR (default /tmp/ovinta-bench)
# and reused by later runs. BENCH_MANY sets the size of the large stacked join
# (default 200 pictures of 2000 x 2000).
set -euo pipefail

bin=$(realpath "${1:?usage: bench/run.sh <bin dir>}")
work=${BENCH_DIR:-/tmp/ovinta-bench}
many=${BENCH_MANY:-200}
mkdir -p "$work/in" "$work/out"
for tool in vips convert /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (apt-get install libvips-tools imagemagick time)"; exit 1; }
done

# One 2000 x h screenshot-like picture, different for every seed.
make_picture() {
  local seed=$1 height=$2 out=$3
  local text
  text=$(python3 -c "
import random
random.seed($seed)
words = 'the quick brown fox jumps over a lazy dog join picture canvas folder output list file vertical horizontal stripe encode decode pixel row band memory stream'.split()
print('\n'.join(' '.join(random.choice(words) for _ in range(random.randint(3, 14))) for _ in range(85)))")
  local hue=$(( (seed * 47) % 360 ))
  convert -size 2000x"$height" xc:"hsl($hue,20%,94%)" \
    -fill "hsl($hue,25%,22%)" -draw 'rectangle 0,0 1999,59' \
    -fill "hsl($hue,20%,86%)" -draw "rectangle 0,60 299,$((height - 1))" \
    -fill "hsl($hue,40%,50%)" -draw 'rectangle 20,90 280,130' -draw 'rectangle 20,150 280,190' \
    -font DejaVu-Sans -pointsize 16 -fill '#1b1f27' -interline-spacing 4 \
    -annotate +330+100 "$text" -fill white -annotate +20+38 "Window $seed" \
    \( -size 900x700 -seed "$seed" plasma:fractal -blur 0x1.5 \) \
    -geometry +$((1000 + seed % 5 * 10))+$((height - 760)) -composite "PNG32:$out"
}

shots=()
for seed in 1 2 3 4 5 6 7 8; do
  f="$work/in/shot$seed.png"
  [ -s "$f" ] || { echo "bench: making $f"; make_picture "$seed" $((1600 + seed * 50)) "$f"; }
  shots+=("$f")
done
squares=()
for seed in 11 12 13 14 15 16 17 18; do
  f="$work/in/square$seed.png"
  [ -s "$f" ] || { echo "bench: making $f"; make_picture "$seed" 2000 "$f"; }
  squares+=("$f")
done
stack=()
for ((i = 0; i < many; i++)); do stack+=("${squares[i % 8]}"); done
big="$work/in/big.bmp"
if [ ! -s "$big" ]; then
  echo "bench: making $big (8000 x 6000)"
  vips arrayjoin "${squares[*]} ${squares[0]} ${squares[1]} ${squares[2]} ${squares[3]}" \
    "$work/in/big.png" --across 4
  "$bin/nconvert" -out bmp "$work/in/big.png"
fi

printf '%s\n' "${shots[@]}" > "$work/in/shots.txt"
printf '%s\n' "${stack[@]}" > "$work/in/stack.txt"

# measure <label> <output file> <command...>: one line of figures; the figures of
# the first command of a group are the base of the ratios.
base_wall=0 base_rss=0
measure() {
  local label=$1 out=$2
  shift 2
  rm -f "$out"
  if ! /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt"; then
    printf '  %-34s failed: %s\n' "$label" "$(tail -1 "$work/err.txt")"
    return
  fi
  local wall user sys rss size
  read -r wall user sys rss < "$work/time.txt"
  size=$(stat -c %s "$out")
  if [ "$base_wall" = 0 ]; then base_wall=$wall base_rss=$rss; fi
  awk -v l="$label" -v w="$wall" -v u="$user" -v s="$sys" -v r="$rss" -v z="$size" \
      -v bw="$base_wall" -v br="$base_rss" 'BEGIN {
    printf "  %-34s %8.2f s wall %8.2f s CPU %8.1f MB peak %9.1f MB out   x%.2f time x%.2f memory\n",
      l, w, u + s, r / 1024, z / 1048576, (bw > 0 ? w / bw : 1), (br > 0 ? r / br : 1) }'
}
group() { echo; echo "$1"; base_wall=0 base_rss=0; }

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "columns: wall time, CPU time (user + system), peak resident memory, output size, ratios to the first row"

group "side by side: 8 screenshots of 2000 x 1650..2000 (16000 x 2000 out)"
measure "tavlomer horizontal" "$work/out/h.png" "$bin/tavlomer" horizontal "$work/in/shots.txt" "$work/out/h.png"
measure "vips arrayjoin" "$work/out/h-vips.png" vips arrayjoin "${shots[*]}" "$work/out/h-vips.png"
measure "vips arrayjoin, compression 1" "$work/out/h-vips1.png" vips arrayjoin "${shots[*]}" "$work/out/h-vips1.png[compression=1]"
measure "convert +append" "$work/out/h-im.png" convert "${shots[@]}" -background none +append "$work/out/h-im.png"

group "stacked: the same 8 (2000 x 14600 out)"
measure "tavlomer vertical" "$work/out/v.png" "$bin/tavlomer" vertical "$work/in/shots.txt" "$work/out/v.png"
measure "vips arrayjoin --across 1" "$work/out/v-vips.png" vips arrayjoin "${shots[*]}" "$work/out/v-vips.png" --across 1
measure "vips arrayjoin --across 1, compr. 1" "$work/out/v-vips1.png" vips arrayjoin "${shots[*]}" "$work/out/v-vips1.png[compression=1]" --across 1
measure "convert -append" "$work/out/v-im.png" convert "${shots[@]}" -background none -append "$work/out/v-im.png"

group "stacked: $many pictures of 2000 x 2000 (2000 x $((many * 2000)) out); ImageMagick left out: it holds every picture at 16 bits"
measure "tavlomer vertical" "$work/out/many.png" "$bin/tavlomer" vertical "$work/in/stack.txt" "$work/out/many.png"
measure "vips arrayjoin --across 1, compr. 1" "$work/out/many-vips1.png" vips arrayjoin "${stack[*]}" "$work/out/many-vips1.png[compression=1]" --across 1
rm -f "$work/out/many.png" "$work/out/many-vips1.png"

group "bitmap to PNG: 8000 x 6000, 32 bits ($(( $(stat -c %s "$big") / 1048576 )) MB)"
cp "$big" "$work/out/big.bmp"
measure "nconvert -out png" "$work/out/big.png" "$bin/nconvert" -out png "$work/out/big.bmp"
measure "vips copy" "$work/out/big-vips.png" vips copy "$work/out/big.bmp" "$work/out/big-vips.png"
measure "vips copy, compression 1" "$work/out/big-vips1.png" vips copy "$work/out/big.bmp" "$work/out/big-vips1.png[compression=1]"
measure "convert" "$work/out/big-im.png" convert "$work/out/big.bmp" "$work/out/big-im.png"
rm -f "$work/out/big.bmp"
