/*
 * Decodes a PNG file held in memory through libspng into 8-bit RGBA, so writer tests can check
 * their output with a decoder apart from the project's own. Each step runs only while the one
 * before returned 0. On any failure, `error` gets libspng's text for that code, and the other
 * fields keep their defaults: sizes 0, colour type and bit depth -1.
 */
#pragma once

// Reads a PNG back with libspng directly, independently of the project's own decoder.

#include <spng.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace writertest {

struct DecodedPng {
    std::string error;  // empty when the file decoded
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colourType = -1;
    int bitDepth = -1;
    std::vector<std::uint8_t> rgba;
};

inline DecodedPng decodePng(const std::vector<std::uint8_t>& file) {
    DecodedPng result;
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
    // A bad CRC in a critical or an ancillary chunk is an error, so a miscomputed CRC fails the
    // decode instead of being passed over.
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    spng_set_image_limits(ctx.get(), 1u << 30, 1u << 30);
    spng_set_chunk_limits(ctx.get(), 1u << 30, 1u << 30);
    int rc = spng_set_png_buffer(ctx.get(), file.data(), file.size());
    spng_ihdr ihdr{};
    if (rc == 0) rc = spng_get_ihdr(ctx.get(), &ihdr);
    std::size_t size = 0;
    // The buffer is sized from the RGBA8 size that libspng reports for this header, so any colour
    // type or bit depth fills exactly four bytes a pixel.
    if (rc == 0) rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
    if (rc == 0) {
        result.rgba.resize(size);
        rc = spng_decode_image(ctx.get(), result.rgba.data(), size, SPNG_FMT_RGBA8, 0);
    }
    if (rc != 0) {
        result.error = spng_strerror(rc);
        return result;
    }
    result.width = ihdr.width;
    result.height = ihdr.height;
    result.colourType = ihdr.color_type;
    result.bitDepth = ihdr.bit_depth;
    return result;
}

}  // namespace writertest
