// level_check.cpp - row sums of vertical strips, shifted against each other to find the lines' angle.
#include "input/level_check.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace blockseg::host {

namespace {

constexpr int32_t kStrips = 16;             // vertical strips whose row sums are shifted
constexpr int32_t kMinRows = 64;            // fewer rows than this (pixels) and the page is not judged
constexpr int32_t kMinStripPixels = 32;     // narrower strips than this (pixels) and it is not judged
constexpr double kSweepRange = 7.0;         // degrees either way tried by the sweep
constexpr double kSweepStep = 0.5;          // degrees between the sweep's angles
constexpr double kMidStep = 0.1;            // degrees between the first refining angles around the best
constexpr double kFineStep = 0.025;         // degrees between the last refining angles
constexpr int32_t kWordPixels = 32;         // pixels of a 1-bit row in one 32-bit word

// row_sums: for each strip, the ink of each row within the strip's columns, strip after strip.
std::vector<int32_t> row_sums(PIX* ink, int32_t strip_width) {
    const int32_t h = pixGetHeight(ink), wpl = pixGetWpl(ink), w = pixGetWidth(ink);
    const l_uint32* data = pixGetData(ink);
    std::vector<int32_t> sums(size_t(kStrips) * size_t(h), 0);
    for (int32_t row = 0; row < h; ++row) {
        const l_uint32* line = data + int64_t(row) * wpl;
        for (int32_t word = 0; word * kWordPixels < w; ++word) {
            const int32_t x = word * kWordPixels;
            const int32_t bits = std::min(kWordPixels, w - x);
            const uint32_t mask = bits == kWordPixels ? ~0u : ~0u << (kWordPixels - bits);
            const uint32_t value = uint32_t(line[word]) & mask;
            if (value == 0) continue;
            // A word may straddle two strips: its pixels are counted in the strip of each.
            const int32_t first = std::min(kStrips - 1, x / strip_width);
            const int32_t last = std::min(kStrips - 1, (x + bits - 1) / strip_width);
            if (first == last) {
                sums[size_t(first) * h + row] += std::popcount(value);
            } else {
                const int32_t split = last * strip_width - x;  // pixels of the word in `first`
                const uint32_t left = ~0u << (kWordPixels - split);
                sums[size_t(first) * h + row] += std::popcount(value & left);
                sums[size_t(last) * h + row] += std::popcount(value & ~left);
            }
        }
    }
    return sums;
}

// Scorer: the sharpness of the rows' sums with the strips shifted for an angle.
struct Scorer {
    const std::vector<int32_t>& sums;
    int32_t h;
    int32_t strip_width;
    int32_t margin;                 // rows left out at the top and bottom, so that every shift stays inside
    std::vector<int32_t> combined;  // scratch: the shifted sums of the rows margin .. h - margin - 1

    // score: the sum of squared differences between neighbouring rows of the shifted sums.
    double score(double degrees) {
        const double slope = std::tan(degrees * std::numbers::pi / 180.0);
        const int32_t rows = h - 2 * margin;
        combined.assign(size_t(rows), 0);
        const double centre = double(kStrips) * strip_width / 2.0;
        for (int32_t s = 0; s < kStrips; ++s) {
            const double x = (s + 0.5) * strip_width - centre;
            const int32_t shift = int32_t(std::lround(x * slope));
            const int32_t* strip = sums.data() + size_t(s) * h + margin + shift;
            for (int32_t r = 0; r < rows; ++r) combined[size_t(r)] += strip[r];
        }
        double total = 0.0;
        for (int32_t r = 1; r < rows; ++r) {
            const double d = double(combined[size_t(r)] - combined[size_t(r - 1)]);
            total += d * d;
        }
        return total;
    }
};

}  // namespace

std::optional<double> quick_skew(PIX* ink) {
    if (pixGetDepth(ink) != 1) return std::nullopt;
    const int32_t w = pixGetWidth(ink), h = pixGetHeight(ink);
    const int32_t strip_width = w / kStrips;
    if (strip_width < kMinStripPixels) return std::nullopt;
    const double reach = double(kStrips) * strip_width / 2.0 * std::tan(kSweepRange * std::numbers::pi / 180.0);
    const int32_t margin = int32_t(std::ceil(reach)) + 1;
    if (h - 2 * margin < kMinRows) return std::nullopt;
    const std::vector<int32_t> sums = row_sums(ink, strip_width);
    Scorer scorer{sums, h, strip_width, margin, {}};
    double best = 0.0, best_score = -1.0;
    for (double a = -kSweepRange; a <= kSweepRange + 1e-9; a += kSweepStep) {
        const double s = scorer.score(a);
        if (s > best_score) best_score = s, best = a;
    }
    if (best_score <= 0.0) return std::nullopt;  // no ink rows to go by
    // Refined in two rounds around the best angle: tenths of a degree, then the finest step.
    for (const auto& [reach_of, step] : {std::pair{kSweepStep, kMidStep}, std::pair{kMidStep, kFineStep}}) {
        const double around = best;
        const double low = std::max(-kSweepRange, around - reach_of), high = std::min(kSweepRange, around + reach_of);
        for (double a = low; a <= high + 1e-9; a += step) {
            const double s = scorer.score(a);
            if (s > best_score) best_score = s, best = a;
        }
    }
    return best;
}

bool clearly_level(PIX* ink) {
    const std::optional<double> angle = quick_skew(ink);
    return angle && std::fabs(*angle) < kLevelAngle;
}

}  // namespace blockseg::host
