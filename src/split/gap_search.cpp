// gap_search.cpp - the gap search, written once over an axis view.
#include "split/gap_search.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "probes/axis.h"
#include "probes/line_mask.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

namespace {

// Lines of a gap search probed together: about one text line, so that a search that ends early
// probes few lines past its end.
constexpr int32_t kGapSearchBatch = 32;

// shape_width: walks the cross lines cross_from to cross_end - 1 and returns the length of the first
// run of more than kShapeMinRun neighbouring lines that hold kShapeHitPixels ink pixels between
// from and end - 1, or the length of the run that reaches the last cross line.
template <class Cross>
int32_t shape_width(int32_t cross_from, int32_t cross_end, int32_t from, int32_t end) {
    const typename Cross::Probe probe(from, end, kShapeHitPixels);
    int32_t run = 0;
    for (int32_t x = cross_from; x < cross_end; ++x) {
        if (probe.has_ink(x)) {
            ++run;
        } else if (run > kShapeMinRun) {
            break;
        } else {
            run = 0;
        }
    }
    return run;
}

// find_gap: the gap search over lines lo to hi - 1 (lines of view L), each probed over cross lines
// cross_lo to cross_hi - 1.  Same contract as find_row_gap.
template <class L>
int find_gap(int32_t lo, int32_t hi, int32_t cross_lo, int32_t cross_hi, int32_t* start,
             int32_t* length) {
    const int32_t e = cross_hi - cross_lo;
    const bool narrow = e < kWideCutLine;
    const int32_t t = narrow ? kNarrowInkPixels : kWideInkPixels;
    const int32_t m = narrow ? kNarrowMinGap : kWideMinGap;

    const typename L::Probe probe(cross_lo, cross_hi, t);
    const FirstWordsKernel kernel = first_words_kernel();
    int32_t white = 0, ink_run = 0, p = hi;
    bool leading = true;
    // The lines are probed kGapSearchBatch at a time and walked run by run.  Within a run of ink
    // lines only its first line can end the search: the test is the same at each line until the
    // second, which clears the white count.  The first two consecutive ink lines end the leading
    // phase; after it, any two consecutive ink lines restart the white count.
    for (int32_t y0 = lo; y0 < hi && p == hi; y0 += kGapSearchBatch) {
        const int32_t count = std::min(kGapSearchBatch, hi - y0);
        const uint64_t ink = line_ink_mask(probe, y0, count, kernel);
        for (int32_t i = 0; i < count;) {
            const uint64_t rest = ink >> i;
            if ((rest & 1u) == 0) {
                const int32_t k = std::min(std::countr_zero(rest), count - i);
                white += k;
                ink_run = 0;
                i += k;
                continue;
            }
            if (white >= m && !leading) {
                p = y0 + i;
                break;
            }
            const int32_t k = std::min(std::countr_one(rest), count - i);
            if (ink_run < 2 && ink_run + k >= 2) {
                leading = false;
                white = 0;
            }
            ink_run += k;
            i += k;
        }
    }
    if (p == hi) return 0;

    const int32_t g = p - white;
    const int32_t n = white;
    if (g - lo < kGapMargin || hi - p < kGapMargin) return 0;

    if (narrow && n <= kShapeTestMaxGap) {
        using Cross = typename L::Cross;
        const int32_t c1 = shape_width<Cross>(cross_lo, cross_hi, lo, g + kShapeGapLines);
        const int32_t c2 = shape_width<Cross>(cross_lo, cross_hi, p - kShapeGapLines, hi);
        if (c1 == 0 || c2 == 0) return 0;
        if (2 * std::min(c1, c2) > e) return 0;
        if (2 * std::max(c1, c2) > n && std::abs(c1 - c2) < kShapeMinDifference) return 0;
    }
    *start = g;
    *length = n;
    return 1;
}

}  // namespace

int find_row_gap(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t* start,
                 int32_t* length) {
    return find_gap<RowLines>(top, bottom, left, right, start, length);
}

int find_column_gap(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t* start,
                    int32_t* length) {
    return find_gap<ColumnLines>(left, right, top, bottom, start, length);
}

BLOCKSEG_ISA_END
}  // namespace blockseg
