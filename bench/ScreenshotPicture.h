/*
 * Paints a screenshot-like RGBA image once, in the constructor, in a fixed order: background, dark
 * sidebar, a window every 420 rows, a photo region, then the sidebar's text. Each later layer
 * overwrites the pixels beneath it. Every random choice, from glyph shapes to icon colours, word
 * gaps and photo noise, comes from the one `m_random` stream, so reordering these calls changes
 * the picture a seed gives. Callers only read the finished buffer through `row` and `pixels`.
 */
#pragma once

// A generated picture that looks, to a compressor, like a desktop screenshot: flat
// panels, title bars with gradients, lines of anti-aliased text, icons, and one
// photo-like region of smooth colour with noise. Deterministic for a given seed.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace bench {

class ScreenshotPicture {
public:
    ScreenshotPicture(std::uint32_t width, std::uint32_t height, std::uint32_t seed)
        : m_width(width),
          m_height(height),
          m_pixels(std::size_t{width} * height * 4),
          m_random(seed) {
        // Glyphs must exist before any `text` call reads `m_glyphs`, and they take the first draws
        // of the seeded stream.
        makeGlyphs();
        fill(0, 0, width, height, {236, 236, 236, 255});
        const std::uint32_t sidebar = width / 6;
        fill(0, 0, sidebar, height, {43, 48, 59, 255});
        // Each window is 396 rows inside a 420-row band, which leaves a 24-row gap of background
        // between windows; the last window is cut off where the picture ends.
        for (std::uint32_t top = 0; top < height; top += 420)
            window(sidebar + 12, top + 12, width - sidebar - 24, 396);
        // The photo starts two thirds of the way across, so it covers part of the windows drawn
        // before it.
        photo(width - width / 3, height / 5, width / 4, height / 3);
        text(8, 40, sidebar - 16, height - 60, {200, 205, 215, 255}, {43, 48, 59, 255});
    }

    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }
    const std::uint8_t* row(std::uint32_t y) const {
        return &m_pixels[std::size_t{y} * m_width * 4];
    }
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }

private:
    using Colour = std::array<std::uint8_t, 4>;

    std::uint8_t* at(std::uint32_t x, std::uint32_t y) {
        return &m_pixels[(std::size_t{y} * m_width + x) * 4];
    }

    void fill(std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h, Colour c) {
        // Both bounds are clipped with `std::min`, so a rectangle that runs past the edge is cut
        // off rather than written out of range.
        for (std::uint32_t y = y0; y < std::min(y0 + h, m_height); ++y)
            for (std::uint32_t x = x0; x < std::min(x0 + w, m_width); ++x)
                std::copy(c.begin(), c.end(), at(x, y));
    }

    void window(std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h) {
        fill(x0, y0, w, h, {255, 255, 255, 255});
        for (std::uint32_t y = 0; y < 28 && y0 + y < m_height; ++y) {  // title bar gradient
            // Rows 0 to 27 give shades 70 to 124; green runs 20 above red and blue stays 200.
            const auto shade = static_cast<std::uint8_t>(70 + y * 2);
            fill(x0, y0 + y, w, 1, {shade, static_cast<std::uint8_t>(shade + 20), 200, 255});
        }
        for (std::uint32_t i = 0; i < 6; ++i)  // toolbar icons
            icon(x0 + 10 + i * 30, y0 + 36);
        text(x0 + 12, y0 + 70, w * 2 / 3, h - 80, {30, 30, 30, 255}, {255, 255, 255, 255});
    }

    void icon(std::uint32_t x0, std::uint32_t y0) {
        const Colour base = {static_cast<std::uint8_t>(m_random()),
                             static_cast<std::uint8_t>(m_random()),
                             static_cast<std::uint8_t>(m_random()), 255};
        for (std::uint32_t y = 0; y < 22 && y0 + y < m_height; ++y)
            for (std::uint32_t x = 0; x < 22 && x0 + x < m_width; ++x) {
                std::uint8_t* p = at(x0 + x, y0 + y);
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>(base[c] / 2 + (x + y) * 2);
                p[3] = 255;
            }
    }

    void makeGlyphs() {
        for (auto& glyph : m_glyphs)
            for (auto& value : glyph) {
                // About 60% of glyph cells are empty, 20% full ink and 20% an in-between value.
                const unsigned r = m_random() % 10;
                value = r < 6   ? 0
                        : r < 8 ? 255
                                : static_cast<std::uint8_t>(m_random());  // soft edges
            }
    }

    // Lines of words in a 7 x 14 cell font, blended from `ink` onto `paper`.
    void text(std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h, Colour ink,
              Colour paper) {
        for (std::uint32_t line = y0; line + 14 < y0 + h && line + 14 < m_height; line += 18) {
            // The line length falls between w/2 and w, for example 150 to 300 for w = 300; the `+
            // 1` keeps the modulus nonzero when w is below 2.
            const std::uint32_t length = w / 2 + m_random() % (w / 2 + 1);
            for (std::uint32_t x = x0; x + 7 < x0 + length && x + 7 < m_width; x += 7) {
                if (m_random() % 6 == 0) continue;  // space between words
                const auto& glyph = m_glyphs[m_random() % m_glyphs.size()];
                // A 6 x 10 glyph sits in the 7 x 14 cell, two rows down, which leaves a column and
                // rows of paper around it.
                for (std::uint32_t gy = 0; gy < 10; ++gy)
                    for (std::uint32_t gx = 0; gx < 6; ++gx) {
                        // Alpha 255 gives pure ink and 0 pure paper; with a = 128, ink 30 and
                        // paper 255 give (3840 + 32385) / 255 = 142.
                        const unsigned a = glyph[gy * 6 + gx];
                        std::uint8_t* p = at(x + gx, line + 2 + gy);
                        for (int c = 0; c < 3; ++c)
                            p[c] = static_cast<std::uint8_t>((ink[c] * a + paper[c] * (255 - a)) /
                                                             255);
                        p[3] = 255;
                    }
            }
        }
    }

    void photo(std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h) {
        std::normal_distribution<double> noise(0.0, 4.0);
        for (std::uint32_t y = y0; y < std::min(y0 + h, m_height); ++y)
            for (std::uint32_t x = x0; x < std::min(x0 + w, m_width); ++x) {
                std::uint8_t* p = at(x, y);
                // u and v run from 0 toward 1 across the region, so the waves keep their shape at
                // any region size.
                const double u = double(x - x0) / w, v = double(y - y0) / h;
                const double base[3] = {120 + 80 * std::sin(u * 7 + v * 3),
                                        100 + 90 * std::cos(v * 5),
                                        90 + 60 * std::sin((u + v) * 9)};
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>(
                        std::clamp(base[c] + noise(m_random), 0.0, 255.0));
                p[3] = 255;
            }
    }

    std::uint32_t m_width;
    std::uint32_t m_height;
    std::vector<std::uint8_t> m_pixels;
    std::mt19937 m_random;
    // There are 90 glyphs, each with 60 alpha values laid out as 10 rows of 6.
    std::array<std::array<std::uint8_t, 60>, 90> m_glyphs{};
};

}  // namespace bench
