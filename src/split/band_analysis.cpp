// band_analysis.cpp - the band analysis, written once over an axis view.
#include "split/band_analysis.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "probes/axis.h"
#include "probes/line_mask.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

namespace {

// Lines of a band analysis probed together.
constexpr int32_t kBandAnalysisBatch = 64;

// BandWalk: the state of the walk over the lines of a band analysis.  It is fed runs of ink and
// white lines; a band opens at the kBandOpenLines-th line of a run of ink lines, takes in every
// line up to the last ink line before kBandCloseLines white lines, and closes at the last of them.
class BandWalk {
public:
    explicit BandWalk(int32_t lo) : lo_(lo) {}

    // ink_lines: the next k lines (k > 0) are ink lines.
    void ink_lines(int32_t k) {
        if (open_) {
            band_ += white_ + k;
            white_ = 0;
        } else if (ink_run_ + k >= kBandOpenLines) {
            open_ = true;
            band_ = kBandOpenLines + (k - (kBandOpenLines - ink_run_));
            ink_run_ = 0;
        } else {
            ink_run_ += k;
        }
    }

    // white_lines: the next k lines (k > 0), from line y on, are white.  Returns false when a band
    // that closes among them ends the walk (outcome() then holds its result).
    bool white_lines(int32_t y, int32_t k) {
        if (!open_) {
            ink_run_ = 0;
            return true;
        }
        if (white_ + k < kBandCloseLines) {
            white_ += k;
            return true;
        }
        const int32_t closing = y + (kBandCloseLines - white_) - 1;
        white_ = kBandCloseLines;
        if (!close(closing)) return false;
        ink_run_ = 0;
        return true;
    }

    // outcome: the result once the walk has ended at line hi or stopped.
    BandOutcome outcome(int32_t hi) const {
        if (broke_) return broken_;
        const int32_t h = std::max(band_, reference_);
        return BandOutcome{0, 0, 0, h, (hi - lo_) - h <= kSingleBandSlack ? 1 : 0};
    }

private:
    // close: the band closes at line y: it is compared with the reference.  Returns false when the
    // walk stops there (a break, or one too close to the first line to count).
    bool close(int32_t y) {
        if (reference_ != 0 && std::abs(reference_ - band_) > kBandEqualSlack) {
            const int32_t u = std::min(reference_, band_);
            const int32_t v = std::max(reference_, band_);
            if (u >= kBandIrregularSize || std::abs(v - 2 * u) > kBandDoubleSlack) {
                const int32_t c = y - white_ - band_;
                if (c - lo_ > kBandBreakMargin) {
                    broke_ = true;
                    broken_ = BandOutcome{1, c, y - white_, 0, 0};
                }
                return false;  // a break this close to the first line is ignored
            }
            band_ = u;  // a merged double line: the single size stays the reference
        }
        reference_ = band_;
        band_ = 0;
        white_ = 0;
        open_ = false;
        return true;
    }

    int32_t lo_;
    int32_t band_ = 0, reference_ = 0, white_ = 0, ink_run_ = 0;
    bool open_ = false;
    bool broke_ = false;
    BandOutcome broken_{};
};

// analyse_bands: lines lo to hi of view L (hi included), each probed over cross lines cross_lo to
// cross_hi - 1, kBandAnalysisBatch at a time and walked run by run.
template <class L>
BandOutcome analyse_bands(int32_t lo, int32_t hi, int32_t cross_lo, int32_t cross_hi) {
    const typename L::Probe probe(cross_lo, cross_hi, kBandInkPixels);
    const FirstWordsKernel kernel = first_words_kernel();
    BandWalk walk(lo);
    for (int32_t y0 = lo; y0 <= hi; y0 += kBandAnalysisBatch) {
        const int32_t count = std::min(kBandAnalysisBatch, hi - y0 + 1);
        const uint64_t ink = line_ink_mask(probe, y0, count, kernel);
        for (int32_t i = 0; i < count;) {
            const uint64_t rest = ink >> i;
            if ((rest & 1u) != 0) {
                const int32_t k = std::min(std::countr_one(rest), count - i);
                walk.ink_lines(k);
                i += k;
                continue;
            }
            const int32_t k = std::min(std::countr_zero(rest), count - i);
            if (!walk.white_lines(y0 + i, k)) return walk.outcome(hi);
            i += k;
        }
    }
    return walk.outcome(hi);
}

}  // namespace

BandOutcome analyse_row_bands(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return analyse_bands<RowLines>(top, bottom, left, right);
}

BandOutcome analyse_column_bands(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return analyse_bands<ColumnLines>(left, right, top, bottom);
}

BLOCKSEG_ISA_END
}  // namespace blockseg
