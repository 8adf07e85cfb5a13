// line_mask.h - the ink probe of up to 64 consecutive lines at a time, as a mask: the first words of
// the lines are counted one after another without a branch, and only the lines that their first
// word leaves undecided are walked further.  A walk over lines then goes from run to run of the
// mask instead of from line to line.
#pragma once

#include "platform/isa.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "probes/bit_span.h"
#include "probes/first_words.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

// line_ink_mask: bit i is probe.has_ink(y + i), for i from 0 to count - 1 (count 1 to 64); the
// other bits are 0.  probe is a RowLines or ColumnLines probe (probes/axis.h); kernel is
// first_words_kernel(), fetched once by the caller for all its batches, or nullptr.
template <class Probe>
uint64_t line_ink_mask(const Probe& probe, int32_t y, int32_t count, FirstWordsKernel kernel) {
    const StretchProbe& stretch = probe.stretch();
    uint64_t ink = 0;
    if (stretch.empty()) return 0;
    if (probe.line_data(y) == nullptr) {
        for (int32_t i = 0; i < count; ++i) ink |= uint64_t(probe.has_ink(y + i)) << i;
        return ink;
    }
    const int32_t n = stretch.needed();
    if (kernel != nullptr) {
        ink = kernel(probe.line_data(y) + stretch.first_offset(), probe.line_stride(), count,
                     stretch.first_mask(), n);
    } else {
        for (int32_t i = 0; i < count; ++i)
            ink |= uint64_t(stretch.first_count(probe.line_data(y + i)) >= n) << i;
    }
    if (stretch.in_first_word()) return ink;
    const uint64_t lines = count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
    for (uint64_t rest = ~ink & lines; rest != 0; rest &= rest - 1) {
        const int32_t i = std::countr_zero(rest);
        const uint8_t* line = probe.line_data(y + i);
        if (stretch.reaches_after_first(line, stretch.first_count(line))) ink |= uint64_t{1} << i;
    }
    return ink;
}

BLOCKSEG_ISA_END
}  // namespace blockseg
