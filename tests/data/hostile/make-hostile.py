#!/usr/bin/env python3
"""Writes the small files of this folder that ask a picture reader for far more
memory or work than a picture may take: each must be refused from its header, before
any pixel memory is taken. Files the fuzzers found lie beside them, named after the
fault. Also writes ../limits/: files just within the same limits, which must open.
Run from this folder: python3 make-hostile.py"""
import os
import struct
import zlib


os.makedirs("../limits", exist_ok=True)


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


# JPEG -------------------------------------------------------------------------------

def segment(marker, body):
    return bytes([0xff, marker]) + struct.pack(">H", len(body) + 2) + body


class Bits:
    """Entropy-coded data, most significant bit first, with 0xff stuffed."""

    def __init__(self):
        self.data, self.byte, self.count = bytearray(), 0, 0

    def put(self, value, count):
        for i in range(count - 1, -1, -1):
            self.byte = (self.byte << 1) | ((value >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.data.append(self.byte)
                if self.byte == 0xff:
                    self.data.append(0)
                self.byte, self.count = 0, 0

    def done(self):
        while self.count:
            self.put(1, 1)
        return bytes(self.data)


def end_of_band_scan(blocks):
    """One progressive AC scan in which every block is empty: runs of 32767 blocks
    (code '0' + 14 bits), the rest a block at a time (code '10')."""
    bits = Bits()
    while blocks >= 32767:
        bits.put(0, 1)
        bits.put(0x3fff, 14)
        blocks -= 32767
    for _ in range(blocks):
        bits.put(0b10, 2)
    return bits.done()


def progressive_jpeg(width, height, components, scans):
    """A progressive JPEG whose scans hold nothing but empty blocks of its first
    component: a few hundred bytes for any size."""
    frame = struct.pack(">BHHB", 8, height, width, components)
    for i in range(components):
        frame += bytes([i + 1, 0x11, 0])
    tables = segment(0xdb, b"\x00" + bytes([1] * 64))
    # AC table 0: symbol 0xE0 (a run of 2^14 + 14 bits of blocks) and 0x00 (one block).
    tables += segment(0xc4, bytes([0x10, 1, 1] + [0] * 14 + [0xe0, 0x00]))
    scan = segment(0xda, bytes([1, 1, 0, 1, 63, 0]))
    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    data = end_of_band_scan(blocks)
    return (b"\xff\xd8" + tables + segment(0xc2, frame) + (scan + data) * scans +
            b"\xff\xd9")


# The rows of a JPEG are decoded a band at a time, but a progressive one keeps all its
# coefficients, two bytes a sample. Colour at full resolution: 1.5 GiB of them.
write("jpeg-progressive-16384x16384.jpg", progressive_jpeg(16384, 16384, 3, 1))
# Colour, 13392 x 13392: 1026 MiB of coefficients, just beyond the limit.
write("jpeg-progressive-13392x13392.jpg", progressive_jpeg(13392, 13392, 3, 1))
# A small picture, but 101 passes over it.
write("jpeg-101-scans.jpg", progressive_jpeg(64, 64, 1, 101))
write("../limits/jpeg-100-scans.jpg", progressive_jpeg(64, 64, 1, 100))
# Colour, 13376 x 13376: 1023.8 MiB of coefficients, just within it.
write("../limits/jpeg-progressive-13376x13376.jpg", progressive_jpeg(13376, 13376, 3, 1))


# WebP -------------------------------------------------------------------------------

def lossless_webp(width, height):
    """No transform, no colour cache and five prefix codes of one symbol each: every
    pixel takes no bits at all, so any size fits in 30 bytes."""
    bits = []

    def put(value, count):  # least significant bit first
        bits.extend((value >> i) & 1 for i in range(count))

    put(width - 1, 14)
    put(height - 1, 14)
    put(0, 1)  # alpha hint
    put(0, 3)  # version
    put(0, 1)  # no transform
    put(0, 1)  # no colour cache
    put(0, 1)  # no meta prefix codes
    for symbol in (0, 0, 0, 255, 0):  # green, red, blue, alpha, distance
        put(1, 1)  # simple code
        put(0, 1)  # one symbol
        if symbol < 2:
            put(0, 1)
            put(symbol, 1)
        else:
            put(1, 1)
            put(symbol, 8)
    payload = bytearray([0x2f])
    for i in range(0, len(bits), 8):
        payload.append(sum(b << j for j, b in enumerate(bits[i:i + 8])))
    if len(payload) % 2:
        payload.append(0)
    chunk = b"VP8L" + struct.pack("<I", len(payload)) + bytes(payload)
    return b"RIFF" + struct.pack("<I", 4 + len(chunk)) + b"WEBP" + chunk


def riff_chunk(kind, body):
    padded = body + (b"\0" if len(body) % 2 else b"")
    return kind + struct.pack("<I", len(body)) + padded


def lossy_webp_with_alpha(width, height, alpha=True):
    """The extended header of a lossy picture with an alpha plane, then a key frame
    header of the same size and no more."""
    flags = 0x10 if alpha else 0
    vp8x = struct.pack("<B3x", flags) + (width - 1).to_bytes(3, "little") + \
        (height - 1).to_bytes(3, "little")
    alph = bytes([0x01]) + bytes(7)  # losslessly compressed alpha
    frame_tag = (0 | (0 << 1) | (1 << 4) | (8 << 5)).to_bytes(3, "little")  # key frame, shown
    vp8 = frame_tag + b"\x9d\x01\x2a" + struct.pack("<HH", width, height) + bytes(8)
    body = b"WEBP" + riff_chunk(b"VP8X", vp8x) + (riff_chunk(b"ALPH", alph) if alpha else b"") + \
        riff_chunk(b"VP8 ", vp8)
    return b"RIFF" + struct.pack("<I", len(body)) + body


# The largest WebP: 1 GiB of pixels and 1 GiB more inside the decoder.
write("webp-lossless-16383x16383.webp", lossless_webp(16383, 16383))
# 549 MiB of pixels, but as many again inside the decoder.
write("webp-lossless-12000x12000.webp", lossless_webp(12000, 12000))
write("webp-lossy-alpha-12000x12000.webp", lossy_webp_with_alpha(12000, 12000))
# 11585 x 11585 lossless: 1023.96 MiB with the decoder's copy.
write("../limits/webp-lossless-11585x11585.webp", lossless_webp(11585, 11585))
# Without transparency a lossy picture needs no copy: the largest WebP opens.
write("../limits/webp-lossy-16383x16383.webp", lossy_webp_with_alpha(16383, 16383, alpha=False))


# PNG --------------------------------------------------------------------------------

def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(width, height, depth, colour, interlace, rows):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) +
            png_chunk(b"IDAT", zlib.compress(rows, 9)) + png_chunk(b"IEND", b""))


# Two million rows of one pixel: a few kilobytes that would take minutes row by row.
write("png-1x2000000.png", png(1, 2000000, 1, 0, 0, b"\0\0" * 2000000))
write("../limits/png-1x1048576.png", png(1, 1048576, 1, 0, 0, b"\0\0" * 1048576))
# One row of two million 16-bit pixels: the header alone.
write("png-2000000x1-16bit.png", png(2000000, 1, 16, 6, 0, b""))
# Interlaced 16-bit: 381 MiB of pixels, three times as much decoded at 16 bits.
write("png-interlaced-16bit-10000x10000.png", png(10000, 10000, 16, 6, 1, b""))


# Bitmap -----------------------------------------------------------------------------

def rle8_bitmap(width, height, stream):
    """A run-length compressed bitmap of one black palette entry."""
    palette = bytes(4)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(stream), 2835, 2835, 1, 0)
    offset = 14 + len(info) + len(palette)
    return (b"BM" + struct.pack("<IHHI", offset + len(stream), 0, 0, offset) + info + palette +
            stream)


# Run-length compressed pictures are decoded whole. An end-of-bitmap mark alone
# leaves every pixel transparent, so two bytes can stand for any size.
write("bmp-rle8-16385x16384.bmp", rle8_bitmap(16385, 16384, b"\0\1"))
# 1 GiB of pixels, just within.
write("../limits/bmp-rle8-16384x16384.bmp", rle8_bitmap(16384, 16384, b"\0\1"))
