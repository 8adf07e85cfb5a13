// level_check.cpp - row sums of vertical strips, shifted against each other to find the lines' angle.
#include "input/level_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
constexpr double kExactDoubleInteger = 9007199254740992.0;  // 2^53: integers below it are exact in double

// One word's share of a strip: the word of the row and the mask of its pixels in the strip.
struct StripWord {
    uint32_t word;
    uint32_t mask;
};

// The words of each strip: strip s counts words[start[s]] .. words[start[s + 1] - 1].  A word that
// straddles two strips is in both, its pixels counted in the strip of each.
struct StripWords {
    std::vector<StripWord> words;
    std::array<uint32_t, kStrips + 1> start{};
};

// strip_words: the words of every strip of a row of width w (strips of strip_width pixels, the
// last one taking the columns past the sixteenth strip too).
StripWords strip_words(int32_t w, int32_t strip_width) {
    StripWords out;
    for (int32_t s = 0; s < kStrips; ++s) {
        out.start[size_t(s)] = uint32_t(out.words.size());
        const int32_t from = s * strip_width, to = s == kStrips - 1 ? w : (s + 1) * strip_width;  // pixels
        for (int32_t x = from / kWordPixels * kWordPixels; x < to; x += kWordPixels) {
            // Pixels [max(x, from), min(x + 32, to)) of the word, leftmost in the most significant bit.
            const int32_t lo = std::max(x, from) - x, hi = std::min(x + kWordPixels, to) - x;
            const uint32_t below_hi = hi == kWordPixels ? ~0u : ~(~0u >> hi);
            const uint32_t from_lo = ~0u >> lo;
            out.words.push_back({uint32_t(x / kWordPixels), below_hi & from_lo});
        }
    }
    out.start[kStrips] = uint32_t(out.words.size());
    return out;
}

// sums_of_row: the ink of one row in the row's entry of each strip; inlined into each build below.
[[gnu::always_inline]] inline void sums_of_row(const l_uint32* line, const StripWords& strips, int32_t h,
                                               int32_t row, int32_t* sums) {
    for (int32_t s = 0; s < kStrips; ++s) {
        int32_t count = 0;
        for (uint32_t i = strips.start[size_t(s)]; i < strips.start[size_t(s) + 1]; ++i)
            count += std::popcount(uint32_t(line[strips.words[i].word]) & strips.words[i].mask);
        sums[size_t(s) * h + row] = count;
    }
}

void strip_row_sums_portable(const l_uint32* line, const StripWords& strips, int32_t h, int32_t row, int32_t* sums) {
    sums_of_row(line, strips, h, row, sums);
}

// On x86 a build with the population-count instruction, picked at run time when the processor has
// it (by a flag read once, not by the loader: sanitizer runtimes cannot run a resolver that early).
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__POPCNT__)
#define BLOCKSEG_LEVEL_POPCNT 1
__attribute__((target("popcnt"))) void strip_row_sums_popcnt(const l_uint32* line, const StripWords& strips,
                                                             int32_t h, int32_t row, int32_t* sums) {
    sums_of_row(line, strips, h, row, sums);
}
#endif

// row_sums: for each strip, the ink of each row within the strip's columns, strip after strip.
std::vector<int32_t> row_sums(PIX* ink, int32_t strip_width) {
    const int32_t h = pixGetHeight(ink), wpl = pixGetWpl(ink), w = pixGetWidth(ink);
    const l_uint32* data = pixGetData(ink);
    const StripWords strips = strip_words(w, strip_width);
    std::vector<int32_t> sums(size_t(kStrips) * size_t(h), 0);
    auto* sums_of = strip_row_sums_portable;
#if defined(BLOCKSEG_LEVEL_POPCNT)
    static const bool popcnt = __builtin_cpu_supports("popcnt");
    if (popcnt) sums_of = strip_row_sums_popcnt;
#endif
    for (int32_t row = 0; row < h; ++row) sums_of(data + int64_t(row) * wpl, strips, h, row, sums.data());
    return sums;
}

// Scorer: the sharpness of the rows' sums with the strips shifted for an angle.
struct Scorer {
    const std::vector<int32_t>& sums;
    int32_t h;
    int32_t strip_width;
    int32_t margin;                 // rows left out at the top and bottom, so that every shift stays inside
    bool exact_in_integers;         // every row's sum squared, times the rows, stays below 2^53
    std::vector<int32_t> combined;  // scratch: the shifted sums of the rows margin .. h - margin - 1
    // The shifts of the angles scored so far, and their scores: nearby angles of the refining rounds
    // often round to the same shifts.
    std::vector<std::pair<std::array<int32_t, kStrips>, double>> scored;

    std::array<int32_t, kStrips> combined_shifts{};  // the shifts `combined` holds the sums of

    // add_up: `combined` as the sums of every strip at `shifts`.
    void add_up(const std::array<int32_t, kStrips>& shifts, int32_t rows) {
        combined.resize(size_t(rows));
        const int32_t* strips[kStrips];
        for (int32_t s = 0; s < kStrips; ++s) strips[s] = sums.data() + size_t(s) * h + margin + shifts[size_t(s)];
        int32_t r = 0;
#if defined(__SSE2__)
        for (; r + 4 <= rows; r += 4) {  // four rows at a time, every strip added in registers
            __m128i v = _mm_setzero_si128();
            for (int32_t s = 0; s < kStrips; ++s)
                v = _mm_add_epi32(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(strips[s] + r)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(combined.data() + r), v);
        }
#endif
        for (; r < rows; ++r) {
            int32_t v = 0;
            for (int32_t s = 0; s < kStrips; ++s) v += strips[s][r];
            combined[size_t(r)] = v;
        }
    }

    // score: the sum of squared differences between neighbouring rows of the shifted sums.
    double score(double degrees) {
        const double slope = std::tan(degrees * std::numbers::pi / 180.0);
        const int32_t rows = h - 2 * margin;
        const double centre = double(kStrips) * strip_width / 2.0;
        std::array<int32_t, kStrips> shifts;
        for (int32_t s = 0; s < kStrips; ++s) {
            const double x = (s + 0.5) * strip_width - centre;
            shifts[size_t(s)] = int32_t(std::lround(x * slope));
        }
        for (const auto& [known, value] : scored)
            if (known == shifts) return value;
        // The shifted sums of the angle before are updated where few strips moved (the nearby
        // angles of the refining rounds), else added up anew; both are exact integer sums.
        int32_t moved = 0;
        for (int32_t s = 0; s < kStrips; ++s) moved += shifts[size_t(s)] != combined_shifts[size_t(s)];
        if (!combined.empty() && moved <= kStrips / 2) {
            for (int32_t s = 0; s < kStrips; ++s) {
                if (shifts[size_t(s)] == combined_shifts[size_t(s)]) continue;
                const int32_t* now = sums.data() + size_t(s) * h + margin + shifts[size_t(s)];
                const int32_t* before = sums.data() + size_t(s) * h + margin + combined_shifts[size_t(s)];
                for (int32_t r = 0; r < rows; ++r) combined[size_t(r)] += now[r] - before[r];
            }
        } else {
            add_up(shifts, rows);
        }
        combined_shifts = shifts;
        // Every square and every partial sum is an integer; below 2^53 the sum in double is exact, so
        // integers give the same total without the chain of floating additions.
        double total = 0.0;
        if (exact_in_integers) {
            int64_t sum = 0;
            for (int32_t i = 1; i < rows; ++i) {
                const int64_t d = combined[size_t(i)] - combined[size_t(i - 1)];
                sum += d * d;
            }
            total = double(sum);
        } else {
            for (int32_t i = 1; i < rows; ++i) {
                const double d = double(combined[size_t(i)] - combined[size_t(i - 1)]);
                total += d * d;
            }
        }
        scored.emplace_back(shifts, total);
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
    // A row's shifted sum counts at most w pixels, so a difference of neighbours is at most w.
    const bool exact = double(w) * double(w) * double(h) < kExactDoubleInteger;
    Scorer scorer{sums, h, strip_width, margin, exact, {}, {}, {}};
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
