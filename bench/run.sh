#!/usr/bin/env bash
# Times the joiner and the converter against libvips and ImageMagick on the same
# inputs: output size, wall time, CPU time (user + system) and peak memory (maximum
# resident set size, as /usr/bin/time reports it). Each join is run BENCH_RUNS times
# (default 3), the tools taking turns (ours, vips, ImageMagick, ours, ...) so that a
# machine busy with other work slows each of them alike; the medians are shown, with
# the ratio of ours to each peer's (below 1: ours is smaller, faster or leaner).
#
#   bench/run.sh <bin dir>        e.g. bench/run.sh build/release/bin
#
# Inputs are made once into $BENCH_DIR (default /tmp/ovinta-bench) and reused:
# - screenshots: real ones, programs drawn by Xvfb and captured (bench/make_screenshots.sh);
# - photos: five 3000 x 2000 JPEG pictures, ImageMagick's plasma fractal at quality 90;
# - icons: 1,000 different 64 x 64 PNG pictures cut from one generated strip;
# - BENCH_MANY (default 200) copies of 2000 x 2000 screenshot-like pictures, stacked.
set -euo pipefail

bin=$(realpath "${1:?usage: bench/run.sh <bin dir>}")
here=$(cd "$(dirname "$0")" && pwd)
work=${BENCH_DIR:-/tmp/ovinta-bench}
many=${BENCH_MANY:-200}
runs=${BENCH_RUNS:-3}
mkdir -p "$work/in" "$work/out"
for tool in vips convert /usr/bin/time Xvfb xterm xdotool; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (apt-get install libvips-tools imagemagick time xvfb xterm xdotool)"; exit 1; }
done
# ImageMagick itself, not a wrapper that may stand in front of it on PATH.
im=$(command -v convert-im6.q16 || command -v convert)

# --- inputs -----------------------------------------------------------------------

[ -s "$work/in/screens/screen8.png" ] || { echo "bench: taking screenshots"; "$here/make_screenshots.sh" "$bin" "$work/in/screens" 8; }
screens=("$work/in/screens"/screen{1..8}.png)

photos=()
for seed in 1 2 3 4 5; do
  f="$work/in/photo$seed.jpg"
  [ -s "$f" ] || { echo "bench: making $f"; "$im" -size 3000x2000 -seed "$seed" plasma:fractal -blur 0x1 -quality 90 "$f"; }
  photos+=("$f")
done

if [ ! -s "$work/in/icons/icon999.png" ]; then
  echo "bench: making 1,000 icons"
  mkdir -p "$work/in/icons"
  "$im" -size 8000x512 -seed 7 plasma:fractal -blur 0x2 -fill white -draw "$(
    for ((i = 0; i < 1000; i++)); do
      printf 'circle %d,%d %d,%d ' $((i % 125 * 64 + 32)) $((i / 125 * 64 + 32)) $((i % 125 * 64 + 32 + i % 17)) $((i / 125 * 64 + 12))
    done)" -crop 64x64 +repage "PNG32:$work/in/icons/icon%03d.png"
fi
icons=("$work/in/icons"/icon*.png)

# One 2000 x 2000 screenshot-like picture, different for every seed.
make_square() {
  local seed=$1 out=$2
  local text
  text=$(python3 -c "
import random
random.seed($seed)
words = 'the quick brown fox jumps over a lazy dog join picture canvas folder output list file vertical horizontal stripe encode decode pixel row band memory stream'.split()
print('\n'.join(' '.join(random.choice(words) for _ in range(random.randint(3, 14))) for _ in range(85)))")
  local hue=$(( (seed * 47) % 360 ))
  "$im" -size 2000x2000 xc:"hsl($hue,20%,94%)" \
    -fill "hsl($hue,25%,22%)" -draw 'rectangle 0,0 1999,59' \
    -fill "hsl($hue,20%,86%)" -draw "rectangle 0,60 299,1999" \
    -font DejaVu-Sans -pointsize 16 -fill '#1b1f27' -interline-spacing 4 \
    -annotate +330+100 "$text" -fill white -annotate +20+38 "Window $seed" \
    \( -size 900x700 -seed "$seed" plasma:fractal -blur 0x1.5 \) \
    -geometry +$((1000 + seed % 5 * 10))+1240 -composite "PNG32:$out"
}
squares=()
for seed in 11 12 13 14 15 16 17 18; do
  f="$work/in/square$seed.png"
  [ -s "$f" ] || { echo "bench: making $f"; make_square "$seed" "$f"; }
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

# --- measuring --------------------------------------------------------------------

# run <name> <output> <command...>: one timed run, its figures appended to
# $work/runs/<name> as "size wall cpu peak-KB".
run() {
  local name=$1 out=$2
  shift 2
  rm -f "$out"
  if ! /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt"; then
    echo "failed: $(tail -1 "$work/err.txt")" >> "$work/runs/$name.err"
    return
  fi
  local wall user sys rss
  read -r wall user sys rss < "$work/time.txt"
  echo "$(stat -c %s "$out") $wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $rss" >> "$work/runs/$name"
  rm -f "$out"
}

# The median of column <n> of a runs file.
median() { awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# group <title> then tool lines "name|output|command" in the order they take turns;
# the first is ours, the base of the ratios.
group() {
  local title=$1
  shift
  rm -rf "$work/runs" && mkdir -p "$work/runs"
  local r line
  for ((r = 0; r < runs; r++)); do
    for line in "$@"; do
      local name=${line%%|*} rest=${line#*|}
      local out=${rest%%|*} command=${rest#*|}
      eval "run \"\$name\" \"\$out\" $command"
    done
  done
  echo
  echo "$title ($runs runs each, medians)"
  printf '  %-36s %9s %8s %8s %9s   %s\n' "" "output" "wall" "CPU" "peak" "ours / this one: size, wall, CPU, peak"
  local first=${1%%|*}
  for line in "$@"; do
    local name=${line%%|*}
    if [ ! -s "$work/runs/$name" ]; then
      printf '  %-36s %s\n' "$name" "$(tail -1 "$work/runs/$name.err" 2>/dev/null || echo failed)"
      continue
    fi
    local size wall cpu peak
    size=$(median "$work/runs/$name" 1) wall=$(median "$work/runs/$name" 2)
    cpu=$(median "$work/runs/$name" 3) peak=$(median "$work/runs/$name" 4)
    if [ "$name" = "$first" ]; then
      base_size=$size base_wall=$wall base_cpu=$cpu base_peak=$peak
    fi
    awk -v n="$name" -v z="$size" -v w="$wall" -v c="$cpu" -v p="$peak" -v first="$([ "$name" = "$first" ] && echo 1 || echo 0)" \
        -v bz="${base_size:-0}" -v bw="${base_wall:-0}" -v bc="${base_cpu:-0}" -v bp="${base_peak:-0}" 'BEGIN {
      printf "  %-36s %6.2f MB %6.2f s %6.2f s %6.1f MB", n, z / 1e6, w, c, p / 1024
      if (!first && bz > 0)
        printf "   %.2f  %.2f  %.2f  %.2f", bz / z, (w > 0 ? bw / w : 0), (c > 0 ? bc / c : 0), bp / p
      printf "\n" }'
  done
}

list() { local file=$1; shift; printf '%s\n' "$@" > "$file"; }
list "$work/in/screens.txt" "${screens[@]}"
list "$work/in/photos.txt" "${photos[@]}"
list "$work/in/icons.txt" "${icons[@]}"
list "$work/in/stack.txt" "${stack[@]}"
o=$work/out

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "vips $(vips --version | head -1 | cut -d' ' -f1 | cut -d- -f2), ImageMagick $("$im" -version | head -1 | cut -d' ' -f3)"
echo "peers at their default settings unless marked"

group "screenshots side by side: 8 real screenshots of 1920 x 1080 (15360 x 1080 out)" \
  "tavlomer horizontal|$o/h.png|\"\$bin/tavlomer\" horizontal \"\$work/in/screens.txt\" \"\$o/h.png\"" \
  "vips arrayjoin|$o/h-vips.png|vips arrayjoin \"\${screens[*]}\" \"\$o/h-vips.png\"" \
  "convert +append|$o/h-im.png|\"\$im\" \"\${screens[@]}\" -background none +append \"\$o/h-im.png\""

group "screenshots stacked: the same 8 (1920 x 8640 out)" \
  "tavlomer vertical|$o/v.png|\"\$bin/tavlomer\" vertical \"\$work/in/screens.txt\" \"\$o/v.png\"" \
  "vips arrayjoin --across 1|$o/v-vips.png|vips arrayjoin \"\${screens[*]}\" \"\$o/v-vips.png\" --across 1" \
  "convert -append|$o/v-im.png|\"\$im\" \"\${screens[@]}\" -background none -append \"\$o/v-im.png\""

group "photos side by side: 5 JPEG of 3000 x 2000 (15000 x 2000 out)" \
  "tavlomer horizontal|$o/ph.png|\"\$bin/tavlomer\" horizontal \"\$work/in/photos.txt\" \"\$o/ph.png\"" \
  "vips arrayjoin|$o/ph-vips.png|vips arrayjoin \"\${photos[*]}\" \"\$o/ph-vips.png\"" \
  "convert +append|$o/ph-im.png|\"\$im\" \"\${photos[@]}\" -background none +append \"\$o/ph-im.png\""

group "photos stacked: the same 5 (3000 x 10000 out)" \
  "tavlomer vertical|$o/pv.png|\"\$bin/tavlomer\" vertical \"\$work/in/photos.txt\" \"\$o/pv.png\"" \
  "vips arrayjoin --across 1|$o/pv-vips.png|vips arrayjoin \"\${photos[*]}\" \"\$o/pv-vips.png\" --across 1" \
  "convert -append|$o/pv-im.png|\"\$im\" \"\${photos[@]}\" -background none -append \"\$o/pv-im.png\""

# ImageMagick's policy on Debian refuses pictures wider than 16K pixels.
group "icons side by side: 1,000 PNG of 64 x 64 (64000 x 64 out); ImageMagick left out: wider than its policy allows" \
  "tavlomer horizontal|$o/i.png|\"\$bin/tavlomer\" horizontal \"\$work/in/icons.txt\" \"\$o/i.png\"" \
  "vips arrayjoin|$o/i-vips.png|vips arrayjoin \"\${icons[*]}\" \"\$o/i-vips.png\""

runs_before=$runs
runs=${BENCH_MANY_RUNS:-1}
group "stacked: $many pictures of 2000 x 2000 (2000 x $((many * 2000)) out); ImageMagick left out: it holds every picture at 16 bits" \
  "tavlomer vertical|$o/many.png|\"\$bin/tavlomer\" vertical \"\$work/in/stack.txt\" \"\$o/many.png\"" \
  "vips arrayjoin --across 1, compression 1|$o/many-vips1.png|vips arrayjoin \"\${stack[*]}\" \"\$o/many-vips1.png[compression=1]\" --across 1"
runs=$runs_before

cp "$big" "$o/big.bmp"
group "bitmap to PNG: 8000 x 6000, 32 bits ($(( $(stat -c %s "$big") / 1048576 )) MB)" \
  "nconvert -out png|$o/big.png|\"\$bin/nconvert\" -out png \"\$o/big.bmp\"" \
  "vips copy|$o/big-vips.png|vips copy \"\$o/big.bmp\" \"\$o/big-vips.png\"" \
  "convert|$o/big-im.png|\"\$im\" \"\$o/big.bmp\" \"\$o/big-im.png\""
rm -f "$o/big.bmp"
