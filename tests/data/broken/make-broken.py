#!/usr/bin/env python3
"""Writes the damaged and hostile picture files of this folder. Every one of them
must be refused cleanly by the picture readers, with a message that names it.
Run from this folder: python3 make-broken.py"""
import struct
import zlib

SUITE = "../pngsuite/"
PICTURES = "../pictures/"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(width, height, depth, colour, interlace, data, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra +
            chunk(b"IDAT", zlib.compress(data)) + chunk(b"IEND", b""))


def bmp(width, height, bits, pixels, offset=None, compression=0, info_size=40, masks=b""):
    info = struct.pack("<IiiHHIIiiII", info_size, width, height, 1, bits, compression,
                       len(pixels), 2835, 2835, 0, 0)
    info = info.ljust(info_size, b"\0") + masks
    if offset is None:
        offset = 14 + len(info)
    head = b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, offset)
    return head + info + pixels


good_png = read(SUITE + "basn6a08.png")
write("png-truncated.png", good_png[: len(good_png) // 2])
bad_ihdr = bytearray(good_png)
bad_ihdr[29] ^= 0xFF  # a byte of the IHDR checksum
write("png-bad-header-crc.png", bytes(bad_ihdr))
# Headers that claim far more pixels than the file holds.
write("png-huge-header.png", png(100000, 100000, 8, 6, 0, b"\0" * 64))
write("png-huge-interlaced.png", png(30000, 30000, 8, 6, 1, b"\0" * 64))
write("png-palette-missing.png", png(4, 4, 8, 3, 0, b"\0" * 20))
write("png-data-short.png", png(16, 16, 8, 2, 0, b"\0" * (16 * 3 + 1) * 5))
write("png-width-zero.png", png(0, 16, 8, 2, 0, b"\0" * 16))

row24 = b"\x10\x20\x30" * 4  # 4 pixels, 12 bytes: no padding needed
write("bmp-huge-header.bmp", bmp(100000, 100000, 24, row24 * 4))
write("bmp-offset-beyond-file.bmp", bmp(4, 4, 24, row24 * 4, offset=1000000))
write("bmp-offset-into-header.bmp", bmp(4, 4, 24, row24 * 4, offset=20))
write("bmp-width-negative.bmp", bmp(-4, 4, 24, row24 * 4))
write("bmp-height-most-negative.bmp", bmp(4, -2**31, 24, row24 * 4))
# Run-length compressed rows come bottom-up: a negative height cannot be.
write("bmp-run-length-top-down.bmp", bmp(4, -4, 8, b"\0" * 1024 + b"\x04\x01\0\0" * 4, compression=1))
write("bmp-bits-7.bmp", bmp(4, 4, 7, row24 * 4))
write("bmp-header-size-20.bmp", bmp(4, 4, 24, row24 * 4, info_size=20))
# OS/2 2.x's compression 3 is Huffman coding, not channel masks as in Windows' headers.
write("bmp-os2-huffman.bmp", bmp(32, 4, 1, b"\0" * 16, compression=3, info_size=64))
write("bmp-truncated.bmp", bmp(4, 4, 24, row24 * 4)[:-20])
write("bmp-masks-split.bmp",
      bmp(2, 2, 32, b"\0" * 16, compression=3, masks=struct.pack("<III", 0xF0F0, 0xFF0000, 0xFF)))
write("bmp-header-only.bmp", b"BM" + b"\0" * 10)

good_jpeg = read(PICTURES + "photo.jpg")
write("jpeg-truncated.jpg", good_jpeg[: len(good_jpeg) * 6 // 10])
write("jpeg-no-frame.jpg", b"\xff\xd8\xff\xe0\x00\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0\xff\xd9")
write("jpeg-garbage.jpg", b"\xff\xd8\xff" + bytes((i * 37) % 251 for i in range(200)))
write("jpeg-segment-beyond-file.jpg", b"\xff\xd8\xff\xe1\xff\xf0" + b"\0" * 30)


def scan_data(jpeg, nth=0):
    """Where the data of the jpeg's nth scan starts, after its header."""
    at = -1
    for _ in range(nth + 1):
        at = jpeg.index(b"\xff\xda", at + 1)
    return at + 2 + struct.unpack(">H", jpeg[at + 2:at + 4])[0]


# Scan data cut short, with the end marker after it: the decoder would go on with grey.
write("jpeg-scan-cut.jpg",
      good_jpeg[: (scan_data(good_jpeg) + len(good_jpeg) - 2) // 2] + b"\xff\xd9")
progressive_jpeg = read(PICTURES + "photo-progressive.jpg")
write("jpeg-progressive-scan-cut.jpg",
      progressive_jpeg[: scan_data(progressive_jpeg, 1) + 20] + b"\xff\xd9")

good_webp = read(PICTURES + "photo-lossy.webp")
write("webp-truncated.webp", good_webp[: len(good_webp) // 2])
write("webp-garbage.webp", b"RIFF\x40\0\0\0WEBPVP8 " + bytes((i * 53) % 251 for i in range(60)))

write("empty.png", b"")
write("text.png", b"This is a text file, not a picture.\n")
