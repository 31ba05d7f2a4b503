#pragma once

#include "imaging/PictureReader.h"
#include "imaging/RowBand.h"
#include "imaging/Status.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Makes a picture smaller (or keeps its size) while its rows stream through, so
// memory grows with its width, never with its height. Each target pixel is the
// average of the source area it covers, every source pixel weighted by how much of
// it lies in that area and its colour by its alpha, so transparent pixels lend the
// average no colour. A flat area stays exactly its colour.
class RowScaler {
public:
    // Fails when a size is zero or a target side is larger than the source's.
    Status setUp(std::uint32_t sourceWidth, std::uint32_t sourceHeight, std::uint32_t targetWidth,
                 std::uint32_t targetHeight);

    // The next `rowCount` source rows, `stride` bytes apart; every target row they
    // complete goes to `sink`, one at a time.
    Status push(const std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount,
                const RowSink& sink);

    std::uint32_t targetRowsDone() const { return m_targetRow; }

private:
    struct Span {
        std::uint32_t first = 0;  // the first source column
        std::uint32_t count = 0;  // how many source columns
        std::size_t weights = 0;  // where their weights start in m_weights
    };
    void scaleRowAcross(const std::uint8_t* rgba);
    void addToTarget(float weight);
    Status finishTargetRow(const RowSink& sink);

    std::uint32_t m_sourceWidth = 0, m_sourceHeight = 0;
    std::uint32_t m_targetWidth = 0, m_targetHeight = 0;
    std::vector<Span> m_spans;
    std::vector<float> m_weights;
    std::vector<float> m_across;  // the current source row at the target width, premultiplied
    std::vector<float> m_sum;     // the target row being gathered, premultiplied
    std::vector<std::uint8_t> m_out;
    // Source rows span m_targetHeight units each, target rows m_sourceHeight units.
    std::uint64_t m_position = 0;  // where the next source row starts
    std::uint32_t m_targetRow = 0;
    std::uint32_t m_sourceRow = 0;
};

// Reads every row of `reader` and hands the picture scaled to `width` x `height` to
// `sink`, row by row. Calls `progress` after every band of source rows.
Status scalePicture(PictureReader& reader, std::uint32_t width, std::uint32_t height,
                    const RowSink& sink, const std::function<void()>& progress = {});
