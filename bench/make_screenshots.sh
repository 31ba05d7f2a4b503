#!/usr/bin/env bash
# Takes real screenshots for the benchmark: programs drawn by a private X server (Xvfb,
# 1920 x 1080) and captured with ImageMagick's `import -window root`. Each scene puts
# real windows on a blurred photo-like wallpaper: terminals (xterm with anti-aliased
# DejaVu Sans Mono) showing manual pages, folder listings in colour and source code,
# documentation pages drawn by ImageMagick's `display`, and Ovinta's own window.
#
#   bench/make_screenshots.sh <bin dir> <out dir> [count]
#
# Writes <out dir>/screen1.png .. screen<count>.png (default 8), 32-bit RGBA as the
# joiner's users would get them from a screenshot tool. Needs Xvfb, xterm, xdotool and
# ImageMagick.
set -euo pipefail

bin=$(realpath "${1:?usage: bench/make_screenshots.sh <bin dir> <out dir> [count]}")
out=$(realpath -m "${2:?usage: bench/make_screenshots.sh <bin dir> <out dir> [count]}")
count=${3:-8}
repo=$(cd "$(dirname "$0")/.." && pwd)
for tool in Xvfb xterm xdotool import display convert; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (apt-get install xvfb xterm xdotool imagemagick)"; exit 1; }
done
mkdir -p "$out"
scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# A display number no other X server uses.
number=90
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1920x1080x24 -noreset -nolisten tcp >/dev/null 2>&1 &
server=$!
export DISPLAY=":$number"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Texts the windows show.
man -P cat bash 2>/dev/null | col -b | head -400 > "$scratch/man.txt" || true
[ -s "$scratch/man.txt" ] || cp "$repo/README.md" "$scratch/man.txt"
ls -l --color=always /usr/bin | head -300 > "$scratch/ls.txt" || true
cat "$repo"/src/imaging/PngRowWriter.cpp "$repo"/src/imaging/JoinComposer.cpp > "$scratch/code.txt"
sed -n '1,240p' "$repo/README.md" > "$scratch/doc.txt"

started=()
start() { "$@" >/dev/null 2>&1 & local pid=$!; pids+=("$pid"); started+=("$pid"); }
close_scene() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  started=()
}
terminal() {  # geometry, colours, font size, file, first line
  local geometry=$1 bg=$2 fg=$3 size=$4 file=$5 from=$6
  start xterm -geometry "$geometry" -bg "$bg" -fg "$fg" -fa 'DejaVu Sans Mono' -fs "$size" \
    -xrm 'XTerm*scrollBar: false' -e sh -c "tail -n +$from '$file' | head -n 70; exec sleep 600"
}
document() {  # a documentation page drawn as a picture, shown by display at x,y
  local seed=$1 x=$2 y=$3 width=$4 height=$5
  convert -size "${width}x${height}" xc:white -font DejaVu-Sans -pointsize 15 -fill '#202124' \
    -annotate +40+60 "$(sed -n "$((seed * 20)),$((seed * 20 + 45))p" "$scratch/doc.txt")" \
    -fill '#1a73e8' -draw "rectangle 0,0 $width,36" -fill white -pointsize 18 \
    -annotate +16+25 "Ovinta documentation - section $seed" "$scratch/doc$seed.png"
  start display -geometry "+$x+$y" -title "doc$seed" "$scratch/doc$seed.png"
}

for ((n = 1; n <= count; n++)); do
  convert -size 960x540 -seed "$n" plasma:fractal -blur 0x8 -resize 1920x1080! "$scratch/wall.png"
  start display -geometry +0+0 -borderwidth 0 -title wallpaper "$scratch/wall.png"
  sleep 1  # the wallpaper first, beneath the windows
  case $((n % 4)) in
    1)
      terminal 150x70+40+30 white black 10 "$scratch/man.txt" $((n * 30))
      document "$n" 1000 120 880 900
      ;;
    2)
      terminal 100x64+10+10 '#1e1e1e' '#d4d4d4' 11 "$scratch/ls.txt" $((n * 20))
      terminal 110x60+980+80 '#fdf6e3' '#586e75' 10 "$scratch/code.txt" $((n * 40))
      ;;
    3)
      document "$n" 60 40 1100 1000
      terminal 90x40+1000+500 '#282c34' '#abb2bf' 10 "$scratch/code.txt" $((n * 25))
      ;;
    0)
      mkdir -p "$scratch/home$n"
      HOME="$scratch/home$n" XDG_CONFIG_HOME="$scratch/home$n" QT_QPA_PLATFORM=xcb \
        start "$bin/ovinta"
      terminal 120x66+700+20 white '#333333' 10 "$scratch/man.txt" $((n * 45))
      ;;
  esac
  sleep 2.5
  import -window root "PNG32:$out/screen$n.png"
  close_scene
done
kill "$server" 2>/dev/null || true
