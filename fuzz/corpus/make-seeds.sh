#!/usr/bin/env bash
# Makes the small seed pictures of the fuzz corpora (the PNG target also starts from
# tests/data/pngsuite). Needs ImageMagick, jpegtran (libjpeg-turbo-progs) and the
# WebP tools (webp); run it again only to change the seeds.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# Sources: odd sizes so that partial blocks, partial bytes and row padding occur.
convert -size 13x7 gradient:red-blue colour.png
convert -size 9x11 gradient:white-black -colorspace Gray grey.png
convert -size 11x5 gradient:green-yellow -alpha set -channel A -fx 'i/w' +channel alpha.png
convert -size 3x2 xc:red -fill blue -draw 'point 1,1' palette.png
convert -size 5x3 gradient:red-blue -colors 10 PNG8:palette-10.png
convert -size 40x3 gradient:red-blue -colors 200 PNG8:palette-200.png

# JPEG: each sampling, grey, CMYK, progressive, arithmetic coding, restart markers.
j="$here/jpeg"; rm -rf "$j"; mkdir -p "$j"
convert colour.png -quality 80 -sampling-factor 2x2 "$j/colour-420.jpg"
convert colour.png -quality 80 -sampling-factor 2x1 "$j/colour-422.jpg"
convert colour.png -quality 90 -sampling-factor 1x1 "$j/colour-444.jpg"
convert grey.png -quality 70 "$j/grey.jpg"
convert colour.png -colorspace CMYK -quality 80 "$j/cmyk.jpg"
convert colour.png -quality 80 -interlace JPEG "$j/progressive.jpg"
jpegtran -arithmetic "$j/colour-444.jpg" >"$j/arithmetic.jpg"
jpegtran -restart 1B "$j/colour-420.jpg" >"$j/restart.jpg"
jpegtran -progressive -restart 1B "$j/grey.jpg" >"$j/progressive-restart.jpg"
convert -size 1x1 xc:white -quality 50 "$j/one-pixel.jpg"

# WebP: lossy, lossless, lossy with an alpha plane, lossless with alpha, animated.
w="$here/webp"; rm -rf "$w"; mkdir -p "$w"
cwebp -quiet -q 50 colour.png -o "$w/lossy.webp"
cwebp -quiet -lossless grey.png -o "$w/lossless.webp"
cwebp -quiet -q 50 alpha.png -o "$w/lossy-alpha.webp"
cwebp -quiet -lossless alpha.png -o "$w/lossless-alpha.webp"
cwebp -quiet -lossless -exact palette.png -o "$w/lossless-palette.webp"
img2webp -loop 0 -d 50 colour.png -lossy colour.png -o "$w/animated.webp" >/dev/null 2>&1
cwebp -quiet -q 50 -metadata all colour.png -o "$w/with-metadata.webp"

# Bitmaps: every depth, channel masks, the old and new headers.
b="$here/bmp"; rm -rf "$b"; mkdir -p "$b"
convert colour.png -type TrueColor BMP3:"$b/rgb-24.bmp"
convert colour.png -type TrueColor BMP2:"$b/rgb-24-core.bmp"
convert alpha.png BMP:"$b/rgba-32-v5.bmp"
convert alpha.png -define bmp:subtype=ARGB4444 BMP:"$b/argb-4444.bmp"
convert colour.png -define bmp:subtype=RGB565 BMP:"$b/rgb-565.bmp"
convert colour.png -define bmp:subtype=RGB555 BMP:"$b/rgb-555.bmp"
# Palette bitmaps of 1, 4 and 8 bits, written here so the depth is the one named;
# the 4-bit one lists fewer colours than its indices reach.
python3 - "$b" <<'PY'
import struct, sys
def bitmap(path, bits, width, height, colours, index):
    stride = (width * bits + 31) // 32 * 4
    rows = b""
    for y in range(height):
        row, acc, used = bytearray(), 0, 0
        for x in range(width):
            acc = (acc << bits) | index(x, y)
            used += bits
            if used == 8:
                row.append(acc); acc, used = 0, 0
        if used:
            row.append(acc << (8 - used))
        rows += bytes(row) + bytes(stride - len(row))
    palette = b"".join(bytes((c * 7 % 256, c * 13 % 256, c * 29 % 256, 0)) for c in range(colours))
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(rows), 2835, 2835, colours, 0)
    head = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    open(path, "wb").write(head + info + palette + rows)
bitmap(sys.argv[1] + "/palette-1.bmp", 1, 11, 3, 2, lambda x, y: (x + y) % 2)
bitmap(sys.argv[1] + "/palette-4.bmp", 4, 5, 3, 10, lambda x, y: (x * 3 + y) % 16)
bitmap(sys.argv[1] + "/palette-8.bmp", 8, 7, 2, 200, lambda x, y: (x * 37 + y * 101) % 256)
PY
convert palette-200.png -type Palette -compress RLE BMP3:"$b/palette-8-rle.bmp"
# Run-length compressed bitmaps with every kind of escape (ImageMagick writes runs
# only): runs, absolute runs of odd and even length, jumps, row ends, the end mark.
python3 - "$b" <<'PY'
import struct, sys
def rle_bitmap(path, bits, width, height, colours, stream):
    palette = b"".join(bytes((c * 41 % 256, c * 17 % 256, c * 89 % 256, 0)) for c in range(colours))
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 1 if bits == 8 else 2,
                       len(stream), 2835, 2835, colours, 0)
    head = b"BM" + struct.pack("<IHHI", offset + len(stream), 0, 0, offset)
    open(path, "wb").write(head + info + palette + bytes(stream))
rle_bitmap(sys.argv[1] + "/palette-8-rle-escapes.bmp", 8, 13, 7, 20, [
    4, 1, 0, 3, 5, 6, 7, 0, 0, 4, 8, 9, 10, 11, 2, 2, 0, 0,   # runs, odd and even absolute runs
    0, 2, 3, 1, 5, 12, 0, 0,                                  # a jump right and up
    13, 14, 0, 0, 0, 0,                                       # an empty row
    9, 15, 0, 2, 1, 0, 3, 19, 0, 1])                          # the end mark before the top
rle_bitmap(sys.argv[1] + "/palette-4-rle.bmp", 4, 11, 5, 16, [
    5, 0x12, 0, 5, 0x34, 0x56, 0x70, 0, 1, 0xf0, 0, 0,        # alternating pairs, padding
    11, 0xab, 0, 0, 0, 2, 4, 1, 3, 0xcd, 0, 0,                # a jump, a run past nothing
    0, 6, 0x98, 0x76, 0x54, 0, 5, 0x21])                      # the top row without end mark
PY
convert grey.png -type Bilevel BMP3:"$b/bilevel-1.bmp"
convert grey.png -type Bilevel BMP2:"$b/bilevel-1-core.bmp"
# Top-down: the same 24-bit rows with the height negated and the rows reversed.
python3 - "$b/rgb-24.bmp" "$b/rgb-24-top-down.bmp" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
offset, = struct.unpack_from("<I", data, 10)
width, height = struct.unpack_from("<ii", data, 18)
stride = (width * 3 + 3) // 4 * 4
rows = [data[offset + y * stride: offset + (y + 1) * stride] for y in range(height)]
struct.pack_into("<i", data, 22, -height)
data[offset:offset + stride * height] = b"".join(reversed(rows))
open(sys.argv[2], "wb").write(data)
PY

# Extra PNG seeds beside the PngSuite: a larger palette picture and an alpha one.
p="$here/png"; rm -rf "$p"; mkdir -p "$p"
cp alpha.png "$p/alpha.png"
cp palette-200.png "$p/palette-200.png"

# List files: LF and CR LF line ends, a byte-order mark, blank lines, spaces.
l="$here/listfile"; rm -rf "$l"; mkdir -p "$l"
printf '/tmp/a.png\n/tmp/b c.png\n' >"$l/lf.txt"
printf 'C:\\pics\\a.png\r\nC:\\pics\\b.png\r\n' >"$l/crlf.txt"
printf '\xef\xbb\xbf/tmp/\xc3\xa9t\xc3\xa9.png\n\n  \n/tmp/x.png \t\r\n' >"$l/bom-blank-lines.txt"
printf 'no-line-end.png' >"$l/no-line-end.txt"

# Output names: paths whose file name has no, one or several dots, dots in folders.
o="$here/outputname"; rm -rf "$o"; mkdir -p "$o"
printf '/tmp/pic.png' >"$o/plain.txt"
printf '/tmp/a.b/c' >"$o/dot-in-folder.txt"
printf 'a.b.c.jpeg' >"$o/many-dots.txt"
printf '/tmp/.hidden' >"$o/hidden.txt"
printf 'folder/' >"$o/folder.txt"

# EXIF orientation: TIFF blocks alone, and written into a JPEG (APP1), a PNG (eXIf)
# and an extended WebP (EXIF chunk). Made from the seeds above, so run after them.
python3 - "$here" <<'PY'
import os, struct, sys, zlib
here = sys.argv[1]
def tiff(orientation, big):
    e = ">" if big else "<"
    entries = [(0x010F, 2, 6, struct.pack(e + "I", 8 + 2 + 36 + 4)),
               (0x0112, 3, 1, struct.pack(e + "HH", orientation, 0)),
               (0x0128, 3, 1, struct.pack(e + "HH", 2, 0))]
    body = (b"MM" if big else b"II") + struct.pack(e + "HIH", 42, 8, len(entries))
    for tag, kind, count, value in entries:
        body += struct.pack(e + "HHI", tag, kind, count) + value
    return body + struct.pack(e + "I", 0) + b"Phone\0"
os.makedirs(here + "/exif", exist_ok=True)
for name, block in [("little-6.tiff", tiff(6, False)), ("big-8.tiff", tiff(8, True)),
                    ("exif-prefix-3.bin", b"Exif\0\0" + tiff(3, False))]:
    open(here + "/exif/" + name, "wb").write(block)
def jpeg_with(src, dst, block):
    data = open(src, "rb").read()
    app1 = b"Exif\0\0" + block
    open(dst, "wb").write(data[:2] + b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + data[2:])
jpeg_with(here + "/jpeg/colour-422.jpg", here + "/jpeg/exif-6.jpg", tiff(6, False))
jpeg_with(here + "/jpeg/progressive.jpg", here + "/jpeg/exif-7-progressive.jpg", tiff(7, True))
png = open(here + "/png/alpha.png", "rb").read()
at = png.index(b"IDAT") - 4
block = tiff(5, True)
chunk = struct.pack(">I", len(block)) + b"eXIf" + block
chunk += struct.pack(">I", zlib.crc32(chunk[4:]))
open(here + "/png/exif-5.png", "wb").write(png[:at] + chunk + png[at:])
webp = open(here + "/webp/lossless.webp", "rb").read()
width, height = 9, 11  # grey.png
vp8x = b"VP8X" + struct.pack("<I", 10) + bytes([0x08, 0, 0, 0]) + \
    struct.pack("<I", width - 1)[:3] + struct.pack("<I", height - 1)[:3]
block = tiff(8, False)
exif = b"EXIF" + struct.pack("<I", len(block)) + block + (b"\0" if len(block) % 2 else b"")
body = b"WEBP" + vp8x + webp[12:] + exif
open(here + "/webp/exif-8.webp", "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
PY
