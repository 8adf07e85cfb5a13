// line_pitch.cpp - line pitch from the first rows of the runs of inked rows.
#include "regions/line_pitch.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace blockseg::host {

namespace {

constexpr int32_t kJoinRowsPerInch = 150;  // blank rows up to dpi / this still belong to one run
constexpr int32_t kLinePercent = 50;       // a run at least this share of the tallest is a line of its own

constexpr size_t kWordRows = 64;           // rows whose inked bits one word holds

struct Run {
    int32_t top;
    int32_t bottom;
};

constexpr size_t kChunkRows = 16;          // rows whose counts one pass of packing turns into bits

// inked_bits: bit j set when counts[j] (j < n <= kWordRows; counts are never negative) is not 0.
uint64_t inked_bits(const int32_t* counts, size_t n) {
    uint64_t word = 0;
    size_t j = 0;
#if defined(__SSE2__)
    // Sixteen counts at a time, narrowed to bytes with saturation (a count above 0 stays above 0).
    const __m128i zero = _mm_setzero_si128();
    for (; j + kChunkRows <= n; j += kChunkRows) {
        const __m128i* at = reinterpret_cast<const __m128i*>(counts + j);
        const __m128i low = _mm_packs_epi32(_mm_loadu_si128(at), _mm_loadu_si128(at + 1));
        const __m128i high = _mm_packs_epi32(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3));
        const __m128i blank = _mm_cmpeq_epi8(_mm_packs_epi16(low, high), zero);
        word |= uint64_t(~uint32_t(_mm_movemask_epi8(blank)) & 0xffffu) << j;
    }
#endif
    for (; j < n; ++j) word |= uint64_t(counts[j] != 0) << j;
    return word;
}

// next_row: the first row from `from` on (of `rows`) whose bit in `bits` is `set`; `rows` when none.
size_t next_row(const std::vector<uint64_t>& bits, size_t rows, size_t from, bool set) {
    for (size_t w = from / kWordRows; w < bits.size(); ++w) {
        uint64_t word = set ? bits[w] : ~bits[w];
        if (w == from / kWordRows) word &= ~uint64_t{0} << (from % kWordRows);
        if (word) return std::min(rows, w * kWordRows + size_t(__builtin_ctzll(word)));
    }
    return rows;
}

}  // namespace

int32_t line_pitch(const InkRows& ink, const Rect& box, int32_t dpi) {
    const int32_t join = std::max(1, dpi / kJoinRowsPerInch);
    // Buffers the thread keeps: the layer asks for the pitch of many rectangles a page.
    thread_local std::vector<int32_t> counts;
    thread_local std::vector<uint64_t> inked;  // bit k of word k / 64: row box.top + k holds ink
    thread_local std::vector<Run> runs;
    thread_local std::vector<int32_t> steps;
    runs.clear();
    steps.clear();
    int32_t tallest = 0;
    // Every row's ink within the box, counted in one call, then one bit a row.
    const size_t rows = size_t(std::max(0, box.bottom - box.top + 1));
    counts.resize(rows);  // every entry written by rows_pixels()
    ink.rows_pixels(box.top, box.bottom, box.left, box.right, counts.data());
    inked.assign((rows + kWordRows - 1) / kWordRows, 0);
    for (size_t w = 0; w < inked.size(); ++w)
        inked[w] = inked_bits(counts.data() + w * kWordRows, std::min(kWordRows, rows - w * kWordRows));
    // Runs of inked rows, a stretch of them at a time; runs parted by at most `join` blank rows are one.
    for (size_t at = next_row(inked, rows, 0, true); at < rows;) {
        const size_t end = next_row(inked, rows, at, false);
        const int32_t y0 = box.top + int32_t(at);
        const int32_t y1 = box.top + int32_t(end) - 1;
        if (!runs.empty() && y0 - runs.back().bottom - 1 <= join) runs.back().bottom = y1;
        else runs.push_back(Run{y0, y1});
        tallest = std::max(tallest, runs.back().bottom - runs.back().top + 1);
        at = next_row(inked, rows, end, true);
    }
    // A low run followed by another starts that one's line; a low run at the foot ends the line
    // above (a descender's tail, an underline) and starts none.  The steps between the lines'
    // first rows are taken as the lines are found.
    int32_t pending = -1;
    int32_t last_top = -1;
    for (const Run& r : runs) {
        const bool line = (r.bottom - r.top + 1) * 100 >= kLinePercent * tallest;
        if (pending < 0) pending = r.top;
        if (!line) continue;
        if (last_top >= 0) steps.push_back(pending - last_top);
        last_top = pending;
        pending = -1;
    }
    if (steps.empty()) return 0;
    const size_t mid = steps.size() / 2;
    std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(mid), steps.end());
    return steps[mid];
}

}  // namespace blockseg::host
