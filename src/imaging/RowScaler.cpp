/*
 * Shrinks an RGBA picture by area averaging while its rows stream in. Each source row is first
 * reduced across into m_across, then added into m_sum with the weight of its vertical overlap.
 * Each target row goes to the sink as soon as all its source rows are in. setUp() must come first;
 * it computes, for each target column, the source columns it overlaps and their weights. Colours
 * are weighted by alpha, so fully transparent pixels lend no colour to the result.
 */
#include "imaging/RowScaler.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace {

constexpr std::size_t kReadBandBytes = std::size_t{1} << 20;

std::uint8_t toSample(float value) {
    // Rounds to the nearest integer, then clamps to 0 to 255.
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

Status RowScaler::setUp(std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                        std::uint32_t targetWidth, std::uint32_t targetHeight) {
    // Both sizes must be nonzero, and the target no larger than the source in either direction.
    if (sourceWidth == 0 || sourceHeight == 0 || targetWidth == 0 || targetHeight == 0 ||
        targetWidth > sourceWidth || targetHeight > sourceHeight)
        return Status::failure(
            StatusKind::Internal,
            "cannot scale " + std::to_string(sourceWidth) + " x " + std::to_string(sourceHeight) +
                " pixels to " + std::to_string(targetWidth) + " x " + std::to_string(targetHeight));
    m_sourceWidth = sourceWidth;
    m_sourceHeight = sourceHeight;
    m_targetWidth = targetWidth;
    m_targetHeight = targetHeight;
    m_position = 0;
    m_targetRow = m_sourceRow = 0;
    try {
        // Target column x covers source units [x * sw, (x + 1) * sw), where source
        // column i covers [i * tw, (i + 1) * tw).
        const std::uint64_t sw = sourceWidth, tw = targetWidth;
        m_spans.assign(targetWidth, {});
        m_weights.clear();
        for (std::uint64_t x = 0; x < tw; ++x) {
            // Example sw = 5, tw = 2: target column 0 covers [0, 5), and source columns cover [0,
            // 2), [2, 4) and [4, 6), giving weights 0.4, 0.4 and 0.2. Column 1 covers [5, 10),
            // starts at source column 2 and gets 0.2, 0.4 and 0.4.
            const std::uint64_t begin = x * sw, end = (x + 1) * sw;
            Span& span = m_spans[x];
            span.first = static_cast<std::uint32_t>(begin / tw);
            // All spans share one weight array; span.weights is the offset where this span's
            // weights begin.
            span.weights = m_weights.size();
            for (std::uint64_t i = span.first; i * tw < end; ++i) {
                const std::uint64_t overlap = std::min(end, (i + 1) * tw) - std::max(begin, i * tw);
                m_weights.push_back(static_cast<float>(static_cast<double>(overlap) / sw));
                ++span.count;
            }
        }
        m_across.assign(std::size_t{targetWidth} * 4, 0.0f);
        m_sum.assign(std::size_t{targetWidth} * 4, 0.0f);
        m_out.assign(std::size_t{targetWidth} * 4, 0);
    } catch (const std::bad_alloc&) {
        return Status::failure(StatusKind::OutOfMemory, "not enough memory to scale a picture to " +
                                                            std::to_string(targetWidth) +
                                                            " pixels across");
    }
    return Status::success();
}

void RowScaler::scaleRowAcross(const std::uint8_t* rgba) {
    for (std::uint32_t x = 0; x < m_targetWidth; ++x) {
        const Span& span = m_spans[x];
        const std::uint8_t* in = rgba + std::size_t{span.first} * 4;
        const float* weight = m_weights.data() + span.weights;
        float r = 0, g = 0, b = 0, a = 0;
        for (std::uint32_t i = 0; i < span.count; ++i, in += 4) {
            // Each weight is multiplied by the pixel's alpha, so `a` sums the weighted alpha and
            // r, g and b hold colour times alpha.
            const float wa = weight[i] * in[3];
            r += wa * in[0];
            g += wa * in[1];
            b += wa * in[2];
            a += wa;
        }
        float* out = m_across.data() + std::size_t{x} * 4;
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = a;
    }
}

void RowScaler::addToTarget(float weight) {
    const std::size_t n = m_sum.size();
    float* sum = m_sum.data();
    const float* across = m_across.data();
    for (std::size_t i = 0; i < n; ++i) sum[i] += weight * across[i];
}

Status RowScaler::finishTargetRow(const RowSink& sink) {
    for (std::uint32_t x = 0; x < m_targetWidth; ++x) {
        float* sum = m_sum.data() + std::size_t{x} * 4;
        std::uint8_t* out = m_out.data() + std::size_t{x} * 4;
        const float alpha = sum[3];
        // A target pixel that no source alpha reaches comes out fully transparent, which also
        // avoids dividing by zero.
        if (alpha <= 0.0f) {
            std::fill_n(out, 4, 0);
        } else {
            // The sums hold colour x alpha; dividing by the alpha gives the colour back.
            for (int c = 0; c < 3; ++c) out[c] = toSample(sum[c] / alpha);
            out[3] = toSample(alpha);
        }
        // Cleared so that the next target row sums from zero.
        std::fill_n(sum, 4, 0.0f);
    }
    ++m_targetRow;
    return sink(m_out.data(), 1);
}

Status RowScaler::push(const std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount,
                       const RowSink& sink) {
    // Rows beyond the source height are refused before anything is added.
    if (rowCount > m_sourceHeight - m_sourceRow)
        return Status::failure(StatusKind::Internal,
                               "the scaler was given more rows than the picture has");
    const std::uint64_t sh = m_sourceHeight, th = m_targetHeight;
    for (std::uint32_t r = 0; r < rowCount; ++r, ++m_sourceRow) {
        scaleRowAcross(rgba + r * stride);
        // This source row covers [position, position + th); it lends to at most two
        // target rows, each sh units high (th <= sh).
        std::uint64_t position = m_position;
        // Example sh = 3, th = 2: source rows cover [0, 2), [2, 4) and [4, 6), and target rows
        // cover [0, 3) and [3, 6). Row 0 adds 2/3 to target 0. Row 1 adds 1/3 and finishes target
        // 0, then adds 1/3 to target 1. Row 2 adds 2/3 and finishes target 1.
        const std::uint64_t end = position + th;
        while (position < end) {
            const std::uint64_t targetEnd = std::uint64_t{m_targetRow + 1} * sh;
            const std::uint64_t part = std::min(end, targetEnd) - position;
            addToTarget(static_cast<float>(static_cast<double>(part) / sh));
            position += part;
            if (position == targetEnd)
                if (Status s = finishTargetRow(sink); !s) return s;
        }
        // After each row, m_position equals the number of source rows done times th.
        m_position = end;
    }
    return Status::success();
}

Status scalePicture(PictureReader& reader, std::uint32_t width, std::uint32_t height,
                    const RowSink& sink, const std::function<void()>& progress) {
    const PictureInfo& info = reader.info();
    RowScaler scaler;
    if (Status s = scaler.setUp(info.width, info.height, width, height); !s)
        return Status::failure(s.kind(), "cannot scale '" + reader.path() + "': " + s.message());
    const std::size_t stride = std::size_t{info.width} * 4;
    // Example: width 1000 gives stride 4000, and 1 MiB divided by 4000 is 262 rows per band; a row
    // wider than 1 MiB still gets a band of one row.
    const std::uint32_t bandRows =
        static_cast<std::uint32_t>(std::max<std::size_t>(1, kReadBandBytes / stride));
    std::vector<std::uint8_t> band;
    try {
        // The band is never taller than the picture.
        band.resize(stride * std::min(bandRows, info.height));
    } catch (const std::bad_alloc&) {
        return Status::failure(StatusKind::OutOfMemory,
                               "cannot scale '" + reader.path() + "': not enough memory");
    }
    while (reader.rowsLeft() > 0) {
        const std::uint32_t rows = std::min(bandRows, reader.rowsLeft());
        if (Status s = reader.readRows(band.data(), stride, rows); !s) return s;
        if (Status s = scaler.push(band.data(), stride, rows, sink); !s) return s;
        // progress runs once for each band read.
        if (progress) progress();
    }
    return Status::success();
}
