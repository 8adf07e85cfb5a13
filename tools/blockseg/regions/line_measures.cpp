// line_measures.cpp - lines of a rectangle from its inked rows: runs, small runs folded, medians,
// body bands.
#include "regions/line_measures.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace blockseg::host {

namespace {

constexpr int32_t kJoinRowsPerInch = 150;  // blank rows up to dpi / this still belong to one line
constexpr int32_t kSmallRunPercent = 30;   // a run lower than this share of the median is no line of its own
constexpr int32_t kRowsPerWord = 64;      // rows in one word of the inked rows' bits
constexpr int32_t kMostByteMark = 127;    // marks up to this are compared on counts narrowed to bytes
constexpr int32_t kBodyRowPercent = 40;    // a row of a line's body band holds this share of its fullest row's ink

using Run = LineSpan;

// fold_small_runs: joins every run much lower than the median run to the nearer of its
// neighbours (accents above a line, the dot of a stray mark), until none is left; returns the
// median height of the runs left (0 for none), as median() finds it.
int32_t fold_small_runs(std::vector<Run>* runs) {
    thread_local std::vector<int32_t> heights;  // a buffer the thread keeps
    while (runs->size() > 1) {
        heights.clear();
        for (const Run& r : *runs) heights.push_back(r.height());
        const int32_t middle = median(heights);
        const int32_t limit = middle * kSmallRunPercent / 100;
        size_t smallest = 0;
        for (size_t i = 1; i < runs->size(); ++i)
            if ((*runs)[i].height() < (*runs)[smallest].height()) smallest = i;
        if ((*runs)[smallest].height() >= limit) return middle;
        const size_t i = smallest;
        const int32_t above = i > 0 ? (*runs)[i].top - (*runs)[i - 1].bottom : INT32_MAX;
        const int32_t below = i + 1 < runs->size() ? (*runs)[i + 1].top - (*runs)[i].bottom : INT32_MAX;
        if (above <= below) {
            (*runs)[i - 1].bottom = (*runs)[i].bottom;
        } else {
            (*runs)[i + 1].top = (*runs)[i].top;
        }
        runs->erase(runs->begin() + std::ptrdiff_t(i));
    }
    return runs->empty() ? 0 : runs->front().height();
}

// find_runs: *runs = the lines of `box`, as find_lines() says (the vector's storage reused), and
// *middle their median height; returns the inked pixels of the box's rows, top to bottom, valid
// until the next call.
const int32_t* find_runs(const InkRows& ink, const Rect& box, int32_t dpi, std::vector<Run>* runs, int32_t* middle) {
    const int32_t join = std::max(1, dpi / kJoinRowsPerInch);
    runs->clear();
    // The rows' counts in one call (a buffer the thread keeps); a row holds ink with the view's
    // mark of pixels, as row_holds_ink() says.
    thread_local std::vector<int32_t> counts;
    const int32_t rows = std::max(0, box.bottom - box.top + 1);
    counts.resize(size_t(rows));
    ink.rows_pixels(box.top, box.bottom, box.left, box.right, counts.data());
    const int32_t* const count = counts.data();
    const int32_t mark = ink.mark_rows();
    // One bit a row, set when the row holds ink (a buffer the thread keeps), so that the runs are
    // found a word of rows at a time.
    thread_local std::vector<uint64_t> inked;
    const size_t words = (size_t(rows) + kRowsPerWord - 1) / kRowsPerWord;
    inked.assign(words, 0);
    int32_t k = 0;
#if defined(__SSE2__)
    // Sixteen counts at a time, narrowed to bytes with saturation (a mark a byte holds).
    if (mark <= kMostByteMark) {
        const __m128i below = _mm_set1_epi8(int8_t(mark - 1));
        for (; k + 16 <= rows; k += 16) {
            const __m128i* c = reinterpret_cast<const __m128i*>(count + k);
            const __m128i lo = _mm_packs_epi32(_mm_loadu_si128(c), _mm_loadu_si128(c + 1));
            const __m128i hi = _mm_packs_epi32(_mm_loadu_si128(c + 2), _mm_loadu_si128(c + 3));
            const uint32_t bits = uint32_t(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_packs_epi16(lo, hi), below)));
            inked[size_t(k) / kRowsPerWord] |= uint64_t(bits) << (k % kRowsPerWord);
        }
    }
#endif
    for (; k < rows; ++k) inked[size_t(k) / kRowsPerWord] |= uint64_t(count[k] >= mark) << (k % kRowsPerWord);
    // next_row: the first row from `from` on whose bit is `set` (rows when none is).
    auto next_row = [&](int32_t from, bool set) {
        const uint64_t flip = set ? 0 : ~uint64_t{0};
        size_t w = size_t(from) / kRowsPerWord;
        uint64_t bits = (inked[w] ^ flip) & (~uint64_t{0} << (from % kRowsPerWord));
        while (bits == 0) {
            if (++w == words) return rows;
            bits = inked[w] ^ flip;
        }
        return std::min(rows, int32_t(w * kRowsPerWord) + __builtin_ctzll(bits));
    };
    // Run by run: the blank rows before a run of inked ones, then the run, which goes with the
    // line above when the blank is short.
    for (k = 0; k < rows;) {
        const int32_t first = next_row(k, true);
        if (first == rows) break;
        const int32_t blank = first - k;
        k = next_row(first, false);
        if (!runs->empty() && blank <= join) {
            runs->back().bottom = box.top + k - 1;
        } else {
            runs->push_back(Run{box.top + first, box.top + k - 1});
        }
    }
    *middle = fold_small_runs(runs);
    return count;
}

// band_of: the body band of a line whose rows from `top` on hold counts[0..rows-1] inked pixels.
BodyBand band_of(const int32_t* counts, int32_t rows, int32_t top) {
    int32_t fullest = 0;
    for (int32_t i = 0; i < rows; ++i) fullest = std::max(fullest, counts[i]);
    BodyBand band;
    for (int32_t i = 0; i < rows; ++i) {
        if (int64_t(counts[i]) * 100 < int64_t(kBodyRowPercent) * fullest) continue;
        const int32_t y = top + i;
        if (band.rows++ == 0) band.first = y;
        band.last = y;
    }
    return band;
}

}  // namespace

BodyBand body_band(const InkRows& ink, const LineSpan& line, int32_t left, int32_t right) {
    thread_local std::vector<int32_t> counts;  // a buffer the thread keeps
    counts.resize(size_t(std::max(0, line.height())));
    ink.rows_pixels(line.top, line.bottom, left, right, counts.data());
    return band_of(counts.data(), int32_t(counts.size()), line.top);
}

std::vector<LineSpan> find_lines(const InkRows& ink, const Rect& box, int32_t dpi) {
    std::vector<Run> runs;
    int32_t middle = 0;
    find_runs(ink, box, dpi, &runs, &middle);
    return runs;
}

// median: the middle value of `values` (the upper of the two middle ones), reordering them; 0 for
// none.
int32_t median(std::vector<int32_t>& values) {
    if (values.empty()) return 0;
    const size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(mid), values.end());
    return values[mid];
}

LineMeasures measure_lines(const InkRows& ink, const Rect& box, int32_t dpi) {
    LineMeasures m;
    m.first_top = box.top;
    m.last_bottom = box.bottom;
    // The lines and their gaps in buffers the thread keeps: a page's groups are measured again
    // and again.  The lines' median height is the one their folding found last.
    thread_local std::vector<Run> runs;
    thread_local std::vector<int32_t> gaps;
    int32_t middle = 0;
    const int32_t* const counts = find_runs(ink, box, dpi, &runs, &middle);
    if (runs.empty()) return m;
    gaps.clear();
    for (size_t i = 0; i < runs.size(); ++i) {
        m.tallest = std::max(m.tallest, runs[i].height());
        if (i > 0) gaps.push_back(runs[i].top - runs[i - 1].bottom - 1);
    }
    m.lines = int32_t(runs.size());
    m.height = middle;
    m.gap = median(gaps);
    // Only single lines are compared by their body band, from the box's counts of its rows.
    if (runs.size() == 1) m.body = band_of(counts + (runs.front().top - box.top), runs.front().height(), runs.front().top).rows;
    m.first_top = runs.front().top;
    m.last_bottom = runs.back().bottom;
    return m;
}

}  // namespace blockseg::host
