#pragma once

// Pictures and folder checks shared by the encoder tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace writertest {

// RGBA pixels of a w x h picture mixing what real joins hold: flat areas, horizontal
// and vertical gradients, hard edges and noise, each with its own alpha.
inline std::vector<std::uint8_t> mixedPicture(std::uint32_t w, std::uint32_t h,
                                              std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &pixels[(std::size_t{y} * w + x) * 4];
            const std::uint32_t band = (y / 7 + x / 11) % 5;
            for (int c = 0; c < 4; ++c) {
                switch (band) {
                    case 0:
                        p[c] = static_cast<std::uint8_t>(40 * c + 17);
                        break;  // flat
                    case 1:
                        p[c] = static_cast<std::uint8_t>(x * (c + 1) + y);
                        break;  // gradient
                    case 2:
                        p[c] = static_cast<std::uint8_t>(y * 3 + c * 50);
                        break;  // vertical
                    case 3:
                        p[c] = static_cast<std::uint8_t>(((x ^ y) & 4) ? 255 : 0);
                        break;  // edges
                    default:
                        p[c] = static_cast<std::uint8_t>(random());
                        break;  // noise
                }
            }
        }
    }
    return pixels;
}

inline std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Every name in `folder`, hidden ones included: a leftover temporary file shows here.
inline std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace writertest
