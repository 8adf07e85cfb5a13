// mark_boxes.cpp - 8-connected marks of a 1-bpp image labelled over its runs of ink, of the image
// itself or of a dilated part of a page built one row at a time.
#include "regions/mark_boxes.h"

#include <algorithm>

namespace blockseg::host {

namespace {

constexpr int32_t kWordBits = 32;  // pixels in one word of a 1-bpp row (the leftmost pixel is the top bit)

struct Run {
    int32_t left = 0;   // first pixel of the run
    int32_t right = 0;  // last pixel of the run
    int32_t row = 0;
};

// The run buffers of the last labeller a thread dropped, taken by its next one: a page's text
// groups may each label the part of the page around them.
thread_local std::vector<Run> spare_runs;
thread_local std::vector<int32_t> spare_parents;

// RunLabeller: marks of an image given row by row, top first.
class RunLabeller {
public:
    RunLabeller() {
        runs_.swap(spare_runs);
        parent_.swap(spare_parents);
        runs_.clear();
        parent_.clear();
    }
    ~RunLabeller() {
        if (runs_.capacity() > spare_runs.capacity()) runs_.swap(spare_runs);
        if (parent_.capacity() > spare_parents.capacity()) parent_.swap(spare_parents);
    }
    RunLabeller(const RunLabeller&) = delete;
    RunLabeller& operator=(const RunLabeller&) = delete;

    // add_row: the next row, `w` pixels; bits past them are not looked at.  A run joins every run
    // of the row above that touches it, diagonals included; the smaller index stays the root, so a
    // mark's root is its first run in raster order.
    void add_row(const l_uint32* row, int32_t w) {
        const size_t first = runs_.size();
        // A run starts or ends where a pixel differs from the one left of it: the set bits of
        // each word XOR its pixels moved one to the right, walked from the top bit.
        const int32_t words = (w + kWordBits - 1) / kWordBits;
        const l_uint32 last_mask = w % kWordBits == 0 ? ~0u : ~(~0u >> (w % kWordBits));
        l_uint32 carry = 0;  // the previous word's last pixel, in the top bit
        int32_t start = 0;
        bool inside = false;  // edges alternate: a run's start, then its end
        for (int32_t k = 0; k < words; ++k) {
            const l_uint32 v = k + 1 == words ? row[k] & last_mask : row[k];
            l_uint32 edges = v ^ ((v >> 1) | carry);
            carry = v << (kWordBits - 1);
            if (edges == 0) continue;
            // The word's edges found from its lowest bit (each step clears one, independent of
            // finding where it is), then taken from the left.
            int32_t at[kWordBits];
            int32_t m = 0;
            for (; edges != 0; edges &= edges - 1) at[m++] = kWordBits - 1 - __builtin_ctz(edges);
            while (m > 0) {
                const int32_t x = k * kWordBits + at[--m];
                if (inside) add_run(start, x - 1);
                start = x;
                inside = !inside;
            }
        }
        if (inside) add_run(start, w - 1);
        size_t k = above_;
        for (size_t c = first; c < runs_.size(); ++c) {
            while (k < first && runs_[k].right < runs_[c].left - 1) ++k;
            // The root of run c, kept as it joins the marks above it (each run of the row above
            // comes before it, so the first one it touches takes it in).
            int32_t root = int32_t(c);
            for (size_t p = k; p < first && runs_[p].left <= runs_[c].right + 1; ++p) {
                const int32_t a = root_of(int32_t(p));
                if (a < root) {
                    parent_[size_t(root)] = a;
                    root = a;
                } else if (root < a) {
                    parent_[size_t(a)] = root;
                }
            }
        }
        above_ = first;
        ++y_;
    }

    // boxes: the rectangle of each mark, moved by (dx, dy), in the order of their roots.
    std::vector<Rect> boxes(int32_t dx, int32_t dy) {
        std::vector<Rect> out;
        // Roots come in raster order of their marks' first pixels; every other run follows its root,
        // and its mark's place in `out` is kept in `mark`.  A run's parent always comes before it
        // (a root is the first run of its mark, and halving a path only moves a run nearer to
        // it), so its mark is known by the time the run is met.
        thread_local std::vector<int32_t> marks;  // kept by the thread, as the runs are
        if (marks.size() < runs_.size()) marks.resize(runs_.size());
        int32_t* const mark = marks.data();
        for (size_t i = 0; i < runs_.size(); ++i) {
            const Run& r = runs_[i];
            const int32_t parent = parent_[i];
            if (size_t(parent) == i) {
                mark[i] = int32_t(out.size());
                out.push_back(Rect{r.left, r.row, r.right, r.row});
                continue;
            }
            mark[i] = mark[size_t(parent)];
            Rect& box = out[size_t(mark[i])];
            box.left = std::min(box.left, r.left);
            box.right = std::max(box.right, r.right);
            box.bottom = std::max(box.bottom, r.row);
        }
        for (Rect& box : out) box = Rect{box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
        return out;
    }

private:
    void add_run(int32_t left, int32_t right) {
        runs_.push_back(Run{left, right, y_});
        parent_.push_back(int32_t(runs_.size() - 1));
    }

    // root_of: the root of run `i`, halving the path on the way.
    int32_t root_of(int32_t i) {
        while (parent_[size_t(i)] != i) {
            parent_[size_t(i)] = parent_[size_t(parent_[size_t(i)])];
            i = parent_[size_t(i)];
        }
        return i;
    }

    std::vector<Run> runs_;
    std::vector<int32_t> parent_;
    size_t above_ = 0;  // first run of the row above
    int32_t y_ = 0;     // the row added next
};

// or_shifted: out |= in moved by `d` pixels (rightwards for d > 0, leftwards for d < 0); both rows
// are `n` words, pixels moved past either end are dropped.
void or_shifted(const l_uint32* in, int32_t n, int32_t d, l_uint32* out) {
    const int32_t q = (d < 0 ? -d : d) / kWordBits;  // whole words
    const int32_t r = (d < 0 ? -d : d) % kWordBits;  // and bits
    if (d >= 0) {
        for (int32_t k = q; k < n; ++k) {
            l_uint32 v = r == 0 ? in[k - q] : in[k - q] >> r;
            if (r != 0 && k - q - 1 >= 0) v |= in[k - q - 1] << (kWordBits - r);
            out[k] |= v;
        }
    } else {
        for (int32_t k = 0; k + q < n; ++k) {
            l_uint32 v = r == 0 ? in[k + q] : in[k + q] << r;
            if (r != 0 && k + q + 1 < n) v |= in[k + q + 1] >> (kWordBits - r);
            out[k] |= v;
        }
    }
}

}  // namespace

std::vector<Rect> mark_boxes(PIX* pix) {
    if (pix == nullptr || pixGetDepth(pix) != 1) return {};
    const int32_t w = pixGetWidth(pix);
    const int32_t h = pixGetHeight(pix);
    const int32_t wpl = pixGetWpl(pix);
    const l_uint32* data = pixGetData(pix);
    RunLabeller labeller;
    for (int32_t y = 0; y < h; ++y) labeller.add_row(data + size_t(y) * size_t(wpl), w);
    return labeller.boxes(0, 0);
}

std::vector<Rect> dilated_mark_boxes(PIX* page, const Rect& clip, int32_t size) {
    if (page == nullptr || pixGetDepth(page) != 1 || size < 1) return {};
    const int32_t left = std::max(clip.left, 0);
    const int32_t top = std::max(clip.top, 0);
    const int32_t right = std::min(clip.right, pixGetWidth(page) - 1);
    const int32_t bottom = std::min(clip.bottom, pixGetHeight(page) - 1);
    if (left > right || top > bottom) return {};
    const int32_t wpl = pixGetWpl(page);
    const l_uint32* data = pixGetData(page);
    const int32_t w = right - left + 1;
    const int32_t h = bottom - top + 1;
    const int32_t words = (w + kWordBits - 1) / kWordBits;
    const int32_t first_word = left / kWordBits;
    const int32_t shift = left % kWordBits;
    // The page words a row of the part takes bits from: one more when the part starts inside a word.
    const int32_t page_words = std::min(words + (shift != 0 ? 1 : 0), wpl - first_word);
    const l_uint32 last_mask = w % kWordBits == 0 ? ~0u : ~(~0u >> (w % kWordBits));
    // A pixel spreads over the brick around it, its centre at size / 2 (as Leptonica centres a
    // brick): over columns x - size / 2 .. x + (size - 1) / 2 and the same rows.
    const int32_t before = size / 2;
    const int32_t after = size - 1 - before;
    std::vector<l_uint32> band(static_cast<size_t>(page_words));
    std::vector<l_uint32> row(static_cast<size_t>(words));
    std::vector<l_uint32> grown(static_cast<size_t>(words));
    RunLabeller labeller;
    for (int32_t y = 0; y < h; ++y) {
        // No dilation, the part starting at a word: its rows as the page stores them (the labeller
        // looks at no bit past the part's width).
        if (size == 1 && shift == 0) {
            labeller.add_row(data + size_t(top + y) * size_t(wpl) + size_t(first_word), w);
            continue;
        }
        // The part's rows that reach row y, ORed as the page stores them (a row alone read where
        // it stands), then aligned to the part.
        const int32_t y0 = std::max(0, y - after);
        const int32_t y1 = std::min(h - 1, y + before);
        const l_uint32* source = data + size_t(top + y0) * size_t(wpl) + size_t(first_word);
        if (y1 > y0) {
            std::copy(source, source + page_words, band.begin());
            for (int32_t s = y0 + 1; s <= y1; ++s) {
                const l_uint32* line = data + size_t(top + s) * size_t(wpl) + size_t(first_word);
                for (int32_t k = 0; k < page_words; ++k) band[size_t(k)] |= line[k];
            }
            source = band.data();
        }
        for (int32_t k = 0; k < words; ++k) {
            l_uint32 v = source[k];
            if (shift != 0) {
                v <<= shift;
                if (k + 1 < page_words) v |= source[k + 1] >> (kWordBits - shift);
            }
            row[size_t(k)] = v;
        }
        row[size_t(words - 1)] &= last_mask;
        if (size == 1) {
            labeller.add_row(row.data(), w);
            continue;
        }
        if (before <= 1 && after <= 1) {
            // A brick of two or three: each pixel ORed with its left neighbour and, for three,
            // its right one, in one pass.
            for (int32_t k = 0; k < words; ++k) {
                const l_uint32 v = row[size_t(k)];
                const l_uint32 next = k + 1 < words ? row[size_t(k + 1)] : 0u;
                const l_uint32 prev = k > 0 ? row[size_t(k - 1)] : 0u;
                l_uint32 g = v | (v << 1) | (next >> (kWordBits - 1));  // the pixel to the right moved left
                if (after == 1) g |= (v >> 1) | (prev << (kWordBits - 1));
                grown[size_t(k)] = g;
            }
        } else {
            std::fill(grown.begin(), grown.end(), 0u);
            for (int32_t d = -before; d <= after; ++d) or_shifted(row.data(), words, d, grown.data());
        }
        grown[size_t(words - 1)] &= last_mask;
        labeller.add_row(grown.data(), w);
    }
    return labeller.boxes(left, top);
}

}  // namespace blockseg::host
