#!/usr/bin/env bash
# Draws Ovinta's own pictures: the sample pictures, the hand pointer, the list's drag
# pointer and the program icon at the sizes of the desktop's icon theme.
# The results are committed; run this again only after changing a drawing:
#     assets/make-assets.sh
# Needs ImageMagick 6 (`convert`, package imagemagick) and the DejaVu fonts
# (fonts-dejavu-core). Set CONVERT to use another convert program.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
convert="${CONVERT:-convert}"
font="${FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# PNG without creation dates, so that drawing the same picture twice gives the
# same bytes and git sees no change.
# The last argument is the output file.
png() {
  local out="${!#}"
  "$convert" "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time "$out"
}

# A number in the top left corner, so that the order of the samples shows in a join.
# label <text> <size> <x> <y>: words to splice into a convert command.
label() { echo "-font $font -pointsize $2 -stroke #00000080 -strokewidth 2 -fill white -annotate +$3+$4 $1"; }

mkdir -p "$here/Samples"
rm -f "$here/Samples/"*

# 1: sunrise over two hills, opaque, 320 x 200.
png -size 320x200 gradient:'#3d7fd1'-'#ffd59a' \
  -fill '#ffcf3a' -stroke '#f0a81e' -strokewidth 3 -draw 'circle 215,125 215,88' \
  -stroke none -fill '#6aa84f' -draw 'ellipse 90,215 170,80 0,360' \
  -fill '#3f7d36' -draw 'ellipse 270,225 160,70 0,360' \
  -fill '#ffffffd0' -draw 'ellipse 70,45 34,12 0,360' -draw 'ellipse 95,38 26,12 0,360' \
  $(label 1 42 14 50) \
  -type TrueColor "PNG24:$here/Samples/01-sunrise.png"

# 2: a flower on a transparent ground, 240 x 240.
petals=""
for angle in 0 60 120 180 240 300; do
  x=$(awk -v a="$angle" 'BEGIN { printf "%d", 120 + 52 * cos(a * 3.14159265 / 180) }')
  y=$(awk -v a="$angle" 'BEGIN { printf "%d", 105 + 52 * sin(a * 3.14159265 / 180) }')
  petals+="circle $x,$y $((x + 34)),$y "
done
png -size 240x240 xc:none \
  -stroke '#2e7d32' -strokewidth 8 -draw 'line 120,140 120,236' \
  -stroke none -fill '#43a047' -draw 'ellipse 150,200 28,11 -30,210' \
  -fill '#ff7eb6' -stroke '#c2185b' -strokewidth 3 -draw "$petals" \
  -fill '#ffd54f' -stroke '#f57f17' -draw 'circle 120,105 120,77' \
  $(label 2 42 12 48) \
  "PNG32:$here/Samples/02-flower.png"

# 3: waves with a sailing boat, rounded corners that are transparent, 400 x 150.
png -size 400x150 gradient:'#8fd3f4'-'#0b4f8a' \
  -fill none -stroke '#ffffffb0' -strokewidth 4 \
  -draw 'path "M 0,95 C 50,75 100,115 150,95 S 250,75 300,95 S 370,115 400,95"' \
  -draw 'path "M 0,125 C 50,105 100,145 150,125 S 250,105 300,125 S 370,145 400,125"' \
  -stroke none -fill '#8d5524' -draw 'polygon 250,80 330,80 318,95 262,95' \
  -fill '#fafafa' -draw 'polygon 288,20 288,76 252,76' -fill '#ef5350' -draw 'polygon 294,30 294,76 322,76' \
  \( -size 400x150 xc:none -fill white -draw 'roundrectangle 0,0 399,149 26,26' \) \
  -compose DstIn -composite \
  $(label 3 42 18 50) \
  "PNG32:$here/Samples/03-waves.png"

# 4: a tower of blocks, one of them half transparent, on a transparent ground, 180 x 300.
png -size 180x300 xc:none \
  -stroke '#37474f' -strokewidth 3 \
  -fill '#1e88e5' -draw 'roundrectangle 20,230 160,295 8,8' \
  -fill '#fdd835' -draw 'roundrectangle 35,165 145,228 8,8' \
  -fill '#66bb6a80' -draw 'roundrectangle 50,105 130,163 8,8' \
  -fill '#e53935' -draw 'polygon 90,40 135,103 45,103' \
  $(label 4 42 8 48) \
  "PNG32:$here/Samples/04-tower.png"

# Pointers, drawn pixel by pixel: "#" outline, "." white, "+" and "g" the picture of
# the drag pointer, blank transparent. Each row is padded to 32 pixels.
xpm() {  # xpm <name> < rows
  {
    echo '/* XPM */'
    echo "static char *$1[] = {"
    echo '"32 32 5 1",'
    echo '"  c None",'
    echo '"# c #1a1a1a",'
    echo '". c #FFFFFF",'
    echo '"+ c #64B5F6",'
    echo '"g c #43A047",'
    local rows=0 line
    while IFS= read -r line; do
      printf '"%-32s",\n' "$line"
      rows=$((rows + 1))
    done
    while [ "$rows" -lt 32 ]; do printf '"%-32s",\n' ""; rows=$((rows + 1)); done
    echo '};'
  }
}

# The hand pointer; its hot spot is the tip of the index finger.
xpm hand >"$work/hand.xpm" <<'ROWS'
      ##
     #..#
     #..#
     #..#
     #..#
     #..###
     #..#..###
     #..#..#..#
     #..#..#..###
  ## #..#..#..#..#
 #..##..#..#..#..#
 #...............#
  #..............#
  #..............#
   #.............#
   #............#
    #...........#
    #...........#
     #.........#
     #.........#
     ###########
ROWS
hot_x=6
hot_y=0

# The drag pointer of the file list: an arrow carrying a small picture.
xpm drag >"$work/drag.xpm" <<'ROWS'
#
##
#.#
#..#
#...#
#....#
#.....#
#......#
#.......#
#........#
#.....#####
#..#..#
#.# #..#
##  #..#
#    #..#
     #..#
      ##

         ##############
         #++++++++++++#
         #+++....+++++#
         #++......++++#
         #++++++++++++#
         #+++gg+++++++#
         #++gggg+++g++#
         #+gggggg+ggg+#
         #gggggggggggg#
         ##############
ROWS

# A cursor file is an icon file whose type field says 2 and whose two header fields
# after the colour count hold the hot spot.
"$convert" "$work/hand.xpm" "ICO:$work/hand.ico"
cp "$work/hand.ico" "$here/HAND-M.CUR"
printf '\x02\x00' | dd of="$here/HAND-M.CUR" bs=1 seek=2 conv=notrunc status=none
printf "\\x$(printf %02x $hot_x)\\x00\\x$(printf %02x $hot_y)\\x00" |
  dd of="$here/HAND-M.CUR" bs=1 seek=10 conv=notrunc status=none

"$convert" "$work/drag.xpm" "ICO:$here/drag.ico"

# The program icon: two pictures joined side by side on a rounded tile.
png -size 256x256 xc:none \
  -fill '#26418f' -draw 'roundrectangle 8,8 247,247 44,44' \
  -fill '#ffffff' -draw 'roundrectangle 30,62 128,194 10,10' \
  -fill '#ffffff' -draw 'roundrectangle 128,62 226,194 10,10' \
  -fill '#ffb74d' -draw 'rectangle 40,72 122,184' \
  -fill '#fff3e0' -draw 'circle 95,105 95,88' \
  -fill '#e65100' -draw 'polygon 40,184 72,130 100,168 122,150 122,184' \
  -fill '#4fc3f7' -draw 'rectangle 134,72 216,184' \
  -fill '#0277bd' -draw 'polygon 134,184 134,150 160,138 190,156 216,140 216,184' \
  -stroke '#26418f' -strokewidth 6 -draw 'line 128,58 128,198' \
  "PNG32:$work/ovinta-256.png"
cp "$work/ovinta-256.png" "$here/ovinta.png"

icons="$root/packaging/icons/hicolor"
rm -rf "$icons"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$icons/${size}x${size}/apps"
  png "$work/ovinta-256.png" -filter Lanczos -resize "${size}x${size}" \
    "PNG32:$icons/${size}x${size}/apps/ovinta.png"
done

echo "assets: drawn into $here and $icons"
