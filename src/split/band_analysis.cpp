// band_analysis.cpp - the band analysis, written once over an axis view.
#include "split/band_analysis.h"

#include <algorithm>
#include <cstdlib>

#include "probes/axis.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

namespace {

// analyse_bands: lines lo to hi of view L (hi included), each probed over cross lines cross_lo to
// cross_hi - 1.
template <class L>
BandOutcome analyse_bands(int32_t lo, int32_t hi, int32_t cross_lo, int32_t cross_hi) {
    int32_t band = 0, reference = 0, white = 0, ink_run = 0;
    bool open = false;
    const typename L::Probe probe(cross_lo, cross_hi, kBandInkPixels);
    for (int32_t y = lo; y <= hi; ++y) {
        if (probe.has_ink(y)) {
            if (open) {
                band += white + 1;
                white = 0;
            } else if (++ink_run >= kBandOpenLines) {
                open = true;
                band = ink_run;
                ink_run = 0;
            }
            continue;
        }
        if (!open) {
            ink_run = 0;
            continue;
        }
        if (++white < kBandCloseLines) continue;
        // The band closes: compare it with the reference.
        if (reference != 0 && std::abs(reference - band) > kBandEqualSlack) {
            const int32_t u = std::min(reference, band);
            const int32_t v = std::max(reference, band);
            if (u >= kBandIrregularSize || std::abs(v - 2 * u) > kBandDoubleSlack) {
                const int32_t c = y - white - band;
                if (c - lo > kBandBreakMargin) return BandOutcome{1, c, y - white, 0, 0};
                break;  // a break this close to the first line is ignored
            }
            band = u;  // a merged double line: the single size stays the reference
        }
        reference = band;
        band = 0;
        white = 0;
        open = false;
    }
    const int32_t h = std::max(band, reference);
    return BandOutcome{0, 0, 0, h, (hi - lo) - h <= kSingleBandSlack ? 1 : 0};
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
