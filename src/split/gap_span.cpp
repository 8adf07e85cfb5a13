// gap_span.cpp - the gap span search, written once over an axis view.
#include "split/gap_span.h"

#include "probes/axis.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

namespace {

// find_gap_span: lines lo to hi of view L, each probed over cross lines cross_lo to cross_hi - 1; the
// gap interior is cross lines gap_from to gap_from + gap_count - 1.  Same contract as
// find_gap_row_span.
template <class L>
void find_gap_span(int32_t lo, int32_t hi, int32_t cross_lo, int32_t cross_hi, int32_t gap_from,
                   int32_t gap_count, int32_t* sec_lo, int32_t* sec_hi) {
    const typename L::Probe gap_probe(gap_from, gap_from + gap_count, kSpanInkPixels);
    const typename L::Probe line_probe(cross_lo, cross_hi, kSpanInkPixels);
    const auto blocked = [&](int32_t y) { return gap_probe.has_ink(y) != 0; };
    const auto ink = [&](int32_t y) { return line_probe.has_ink(y) != 0; };

    int32_t y = *sec_lo;
    while (y > lo && !blocked(y)) --y;
    while (y < hi && ink(y)) ++y;
    const int32_t new_lo = y + 1;

    y = *sec_hi;
    while (y < hi && !blocked(y)) ++y;
    while (y > lo && ink(y)) --y;
    *sec_lo = new_lo;
    *sec_hi = y - 1;
}

}  // namespace

void find_gap_row_span(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x_from,
                       int32_t x_count, int32_t* sec_top, int32_t* sec_bottom) {
    find_gap_span<RowLines>(top, bottom, left, right, x_from, x_count, sec_top, sec_bottom);
}

void find_gap_column_span(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t y_from,
                          int32_t y_count, int32_t* sec_left, int32_t* sec_right) {
    find_gap_span<ColumnLines>(left, right, top, bottom, y_from, y_count, sec_left, sec_right);
}

BLOCKSEG_ISA_END
}  // namespace blockseg
