/*
 * Scales a picture in two separate passes with fixed-point weights. MakeTaps works out, for one
 * axis, which source positions feed each target position; the scaling modes differ only there.
 * StretchDIBits checks and clips the rectangles, builds the taps of both axes, runs the horizontal
 * pass into a small ring of rows and blends those rows vertically into the target. The shifts of
 * both passes rely on the weights of each target position summing to exactly kWeightOne.
 */
#include "platform/gdi/stretch_dib_bits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace platform::gdi {
namespace {

constexpr int kWeightBits = 14;
constexpr uint32_t kWeightOne = 1u << kWeightBits;
// The horizontal pass keeps 8 fraction bits per channel.
constexpr int kMidShift = kWeightBits - 8;
// Removes the 14 weight bits of the vertical pass and the 8 fraction bits left by the horizontal
// one.
constexpr int kOutShift = kWeightBits + 8;

// For each target position of one axis: the source positions it reads and their weights (summing to
// kWeightOne).
struct Taps {
    std::vector<int32_t> first;     // per target position: the first source position
    std::vector<uint32_t> count;    // per target position: how many
    std::vector<uint32_t> weights;  // count weights per target position, in order
    // Needed because the count may differ between neighbouring positions when reducing.
    std::vector<size_t> at;         // per target position: where its weights start
};

// Builds taps only for the visible positions targetFrom to targetTo - 1, but takes the ratio from
// the full sizes, so clipping never shifts or rescales the picture.
Taps MakeTaps(int32_t targetFrom, int32_t targetTo, int32_t targetSize, int32_t sourceSize, int mode) {
    Taps taps;
    const double ratio = static_cast<double>(sourceSize) / targetSize;
    for (int32_t i = targetFrom; i < targetTo; ++i) {
        taps.at.push_back(taps.weights.size());
        if (mode != HALFTONE) {
            // Samples at the centre of the target pixel: reducing 4 to 2 reads positions 1 and 3.
            // The minimum keeps a rounded-up result inside the source.
            const int32_t s = std::min<int32_t>(static_cast<int32_t>((i + 0.5) * ratio), sourceSize - 1);
            taps.first.push_back(s);
            taps.count.push_back(1);
            taps.weights.push_back(kWeightOne);
        } else if (targetSize < sourceSize) {
            // Area average over [i * ratio, (i + 1) * ratio).
            const double from = i * ratio;
            const double to = (i + 1) * ratio;
            const int32_t s0 = static_cast<int32_t>(from);
            const int32_t s1 = std::min<int32_t>(static_cast<int32_t>(std::ceil(to)), sourceSize);
            taps.first.push_back(s0);
            uint32_t given = 0;
            for (int32_t s = s0; s < s1; ++s) {
                const double cover = std::min<double>(s + 1, to) - std::max<double>(s, from);
                // The last tap takes what is left, so rounding cannot spoil the sum. Reducing 5 to
                // 2, position 0 covers 0 to 2.5 and gets 6554, 6554 and 3276, together 16384. The
                // minimum below keeps the remainder from going under zero.
                uint32_t w = s + 1 == s1 ? kWeightOne - given
                                         : static_cast<uint32_t>(std::lround(cover / ratio * kWeightOne));
                w = std::min(w, kWeightOne - given);
                given += w;
                taps.weights.push_back(w);
            }
            taps.count.push_back(static_cast<uint32_t>(s1 - s0));
        } else {
            // Source coordinates are counted from pixel centres, hence the half taken off; the
            // clamp repeats the edge pixels. Enlarging 2 to 4, position 1 gives 0.25, so weights
            // 12288 and 4096. Equal sizes give whole numbers and a plain copy.
            const double centre =
                std::clamp((i + 0.5) * ratio - 0.5, 0.0, static_cast<double>(sourceSize - 1));
            const int32_t s0 = static_cast<int32_t>(centre);
            const uint32_t w1 = static_cast<uint32_t>(std::lround((centre - s0) * kWeightOne));
            taps.first.push_back(s0);
            // Without a right-hand share or neighbour one tap is enough, and nothing past the last
            // source pixel is read.
            if (w1 == 0 || s0 + 1 >= sourceSize) {
                taps.count.push_back(1);
                taps.weights.push_back(kWeightOne);
            } else {
                taps.count.push_back(2);
                taps.weights.push_back(kWeightOne - w1);
                taps.weights.push_back(w1);
            }
        }
    }
    return taps;
}

}  // namespace

int StretchDIBits(const ddraw::PixelView& target, const StretchRect& dest, const StretchRect& source,
                  const uint8_t* bits, const BitmapInfoHeader& info, int mode) {
    if (!target.Valid() || target.format != ddraw::PixelFormat::Xrgb8888 || !bits) return 0;
    if ((info.bitCount != 24 && info.bitCount != 32) || info.width <= 0 || info.height == 0) return 0;
    const size_t bpp = info.bitCount / 8u;
    // Widened first, since the size of the lowest 32-bit value does not fit in 32 bits.
    const int64_t dibHeight = std::llabs(static_cast<int64_t>(info.height));
    if (dest.width <= 0 || dest.height <= 0 || source.width <= 0 || source.height <= 0) return 0;
    if (source.x < 0 || source.y < 0 || static_cast<int64_t>(source.x) + source.width > info.width ||
        static_cast<int64_t>(source.y) + source.height > dibHeight)
        return 0;
    // The part of the target rectangle inside the target, in rectangle coordinates.
    const int32_t colFrom = static_cast<int32_t>(std::max<int64_t>(0, -static_cast<int64_t>(dest.x)));
    // With a target 100 wide, dest.x -10 and dest.width 150, columns 10 to 109 remain.
    const int32_t colTo =
        static_cast<int32_t>(std::min<int64_t>(dest.width, static_cast<int64_t>(target.width) - dest.x));
    const int32_t rowFrom = static_cast<int32_t>(std::max<int64_t>(0, -static_cast<int64_t>(dest.y)));
    const int32_t rowTo =
        static_cast<int32_t>(std::min<int64_t>(dest.height, static_cast<int64_t>(target.height) - dest.y));
    if (colFrom >= colTo || rowFrom >= rowTo) return 0;

    // DIB rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, stored as
    // 16.
    const size_t pitch = (static_cast<size_t>(info.width) * bpp + 3) & ~size_t{3};
    auto sourceRow = [&](int32_t row) {  // row of the source rectangle, top-down
        const int64_t r = source.y + row;
        // In a bottom-up DIB of 100 rows, row 0 from the top is stored row 99.
        const int64_t stored = info.height > 0 ? dibHeight - 1 - r : r;
        return bits + static_cast<size_t>(stored) * pitch + static_cast<size_t>(source.x) * bpp;
    };

    const Taps cols = MakeTaps(colFrom, colTo, dest.width, source.width, mode);
    const Taps rows = MakeTaps(rowFrom, rowTo, dest.height, source.height, mode);
    const size_t columns = static_cast<size_t>(colTo - colFrom);
    const size_t rowValues = columns * 3;

    // The horizontal pass runs once per source row into a ring of as many rows as one target row
    // reads, so that the working memory stays a few rows whatever the picture's size.
    const uint32_t ringRows = *std::max_element(rows.count.begin(), rows.count.end());
    std::vector<uint16_t> ring(static_cast<size_t>(ringRows) * rowValues);
    std::vector<int32_t> ringHolds(ringRows, -1);
    auto horizontal = [&](int32_t r) -> const uint16_t* {
        // First positions never go backwards, and a target row reads at most ringRows successive
        // rows, so a row is overwritten only when no later target row needs it.
        const size_t slot = static_cast<size_t>(r) % ringRows;
        uint16_t* out = ring.data() + slot * rowValues;
        // The slots start at -1, which is no row number, so the first use of each slot computes
        // it.
        if (ringHolds[slot] == r) return out;
        ringHolds[slot] = r;
        const uint8_t* in = sourceRow(r);
        for (size_t c = 0; c < columns; ++c) {
            const uint8_t* px = in + static_cast<size_t>(cols.first[c]) * bpp;
            const uint32_t* w = cols.weights.data() + cols.at[c];
            uint32_t b = 0, g = 0, red = 0;
            for (uint32_t k = 0; k < cols.count[c]; ++k) {
                b += px[bpp * k] * w[k];
                g += px[bpp * k + 1] * w[k];
                red += px[bpp * k + 2] * w[k];
            }
            // Rounded to nearest. A full channel gives 255 * 16384, shifted by 6 to 65280, which
            // still fits 16 bits.
            out[3 * c] = static_cast<uint16_t>((b + (1u << (kMidShift - 1))) >> kMidShift);
            out[3 * c + 1] = static_cast<uint16_t>((g + (1u << (kMidShift - 1))) >> kMidShift);
            out[3 * c + 2] = static_cast<uint16_t>((red + (1u << (kMidShift - 1))) >> kMidShift);
        }
        return out;
    };

    std::vector<uint32_t> acc(rowValues);
    for (int32_t i = 0; i < rowTo - rowFrom; ++i) {
        std::fill(acc.begin(), acc.end(), 0u);
        const uint32_t* w = rows.weights.data() + rows.at[i];
        for (uint32_t k = 0; k < rows.count[i]; ++k) {
            const uint16_t* m = horizontal(rows.first[i] + static_cast<int32_t>(k));
            const uint32_t weight = w[k];
            // The largest sum is 65280 * 16384 = 1069547520, so 32 bits hold it with the rounding
            // term.
            for (size_t v = 0; v < rowValues; ++v) acc[v] += m[v] * weight;
        }
        uint8_t* out = target.bits + static_cast<size_t>(dest.y + rowFrom + i) * target.pitch +
                       static_cast<size_t>(dest.x + colFrom) * 4;
        for (size_t v = 0; v < rowValues; v += 3) {
            // Adding half before the shift rounds to nearest; the largest sum comes back as
            // exactly 255.
            out[0] = static_cast<uint8_t>((acc[v] + (1u << (kOutShift - 1))) >> kOutShift);
            out[1] = static_cast<uint8_t>((acc[v + 1] + (1u << (kOutShift - 1))) >> kOutShift);
            out[2] = static_cast<uint8_t>((acc[v + 2] + (1u << (kOutShift - 1))) >> kOutShift);
            out[3] = 0;
            out += 4;
        }
    }
    return rowTo - rowFrom;
}

}  // namespace platform::gdi
