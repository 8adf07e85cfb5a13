// mark_boxes.cpp - 8-connected marks of a 1-bpp image labelled over its runs of ink, of the image
// itself or of a dilated part of a page built one row at a time, 64 pixels a word.
#include "regions/mark_boxes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace blockseg::host {

namespace {

using Word = uint64_t;                // 64 pixels of a row, the leftmost in the top bit
constexpr int32_t kWordBits = 64;     // pixels in one Word
constexpr int32_t kPixWordBits = 32;  // pixels in one word of a Leptonica row
constexpr int32_t kFar = std::numeric_limits<int32_t>::max() / 2;  // a column beyond every row
constexpr int32_t kEdgesAtOnce = 4;   // edges of a word written before testing for more
constexpr size_t kMarksPerWord = 1;    // marks started a word of rows labelled, at most, for marks_unless()
                                       // to go on looking for whole ones

// mirrored: v with its bits in the opposite order.
constexpr Word mirrored(Word v) {
    v = __builtin_bswap64(v);
    v = (v >> 4 & 0x0f0f0f0f0f0f0f0fu) | (v & 0x0f0f0f0f0f0f0f0fu) << 4;
    v = (v >> 2 & 0x3333333333333333u) | (v & 0x3333333333333333u) << 2;
    return (v >> 1 & 0x5555555555555555u) | (v & 0x5555555555555555u) << 1;
}

struct Run {
    int32_t left = 0;    // first pixel of the run
    int32_t right = 0;   // last pixel of the run
    uint32_t label = 0;  // a label of its mark (maybe no longer the root)
};

// The buffers of a labelling, kept by the thread for its next one: a page's figures and small
// text groups each label a part of the page.
struct LabelBuffers {
    std::vector<Word> image;       // the part's rows, 64 pixels a word
    std::vector<Word> row;         // a row dilated
    std::vector<Word> specks;      // the rows' windows looked at for specks
    std::vector<int32_t> edges;    // columns where a row's pixels change, left to right
    std::vector<Run> runs;         // the runs of two rows, each followed by an end marker
    std::vector<uint32_t> parent;  // union-find over labels
    std::vector<Rect> box;         // each root label's rectangle so far
    std::vector<uint32_t> open;    // labels of marks not yet whole, for RunLabeller::whole_marks()
};

thread_local LabelBuffers buffers;

// RunLabeller: marks of an image given row by row, top first.  A run that touches no run of the
// row above starts a new label; a run touching several joins their labels, the smaller one
// staying the root.  Labels start in the raster order of the runs that start them, and the first
// run of a mark in raster order touches nothing above, so a mark's root label is the one its first
// pixel started: the roots in label order are the marks in the order of their first pixels.  Each
// run widens its root's rectangle, a join takes in the other root's; no run is kept past the row
// below it.
class RunLabeller {
public:
    // RunLabeller: ready for rows of `words` words.
    RunLabeller(LabelBuffers* b, int32_t words) : b_(*b) {
        const size_t most_runs = size_t(words) * (kWordBits / 2) + 1;  // in a row
        b_.edges.resize(size_t(words) * kWordBits + kEdgesAtOnce + 1);
        b_.runs.resize(2 * (most_runs + 1));
        above_ = b_.runs.data();
        here_ = above_ + most_runs + 1;
        above_[0] = Run{kFar, kFar, 0};  // no row above the first
        b_.open.clear();
        if (b_.parent.size() < most_runs) {
            b_.parent.resize(most_runs);
            b_.box.resize(most_runs);
        }
    }
    RunLabeller(const RunLabeller&) = delete;
    RunLabeller& operator=(const RunLabeller&) = delete;

    // add_row: the next row, `words` words whose pixels are columns x0, x0 + 1, ... (any pixel
    // not part of the image cleared by the caller).  Rectangles are in those columns.
    void add_row(const Word* row, int32_t words, int32_t x0) {
        // A run starts or ends where a pixel differs from the one left of it: the set bits of each
        // word XOR its pixels moved one to the right.  Edges alternate start, end.
        int32_t* const edges = b_.edges.data();
        int32_t n = 0;
        Word carry = 0;  // the previous word's last pixel, in the top bit
        for (int32_t k = 0; k < words; ++k) {
            const Word v = row[k];
            Word e = v ^ ((v >> 1) | carry);
            carry = v << (kWordBits - 1);
            if (e == 0) continue;
            // Mirrored, the leftmost edge is the lowest set bit, and clearing it takes one step;
            // four are written at a time, the places past the last edge overwritten later.
            const int32_t base = x0 + k * kWordBits;
            e = mirrored(e);
            do {
                for (int32_t i = 0; i < kEdgesAtOnce; ++i) {
                    edges[n] = base + std::countr_zero(e);
                    n += e != 0;
                    e &= e - 1;
                }
            } while (e != 0);
        }
        if (n % 2 != 0) edges[n++] = x0 + words * kWordBits;  // a run to the last pixel
        if (labels_ + size_t(n / 2) > b_.parent.size()) {
            b_.parent.resize(2 * b_.parent.size() + size_t(n / 2));
            b_.box.resize(b_.parent.size());
        }
        uint32_t* const parent = b_.parent.data();
        Rect* const box = b_.box.data();
        const Run* above = above_;
        Run* here = here_;
        for (int32_t e = 0; e < n; e += 2) {
            const int32_t left = edges[e];
            const int32_t right = edges[e + 1] - 1;
            // The runs above that touch this one, diagonals included; the end marker stops both.
            while (above->right + 1 < left) ++above;
            uint32_t root;
            if (above->left <= right + 1) {
                root = root_of(above->label);
                for (const Run* q = above + 1; q->left <= right + 1; ++q) {
                    uint32_t a = q->label;
                    if (a == root || (a = root_of(a)) == root) continue;
                    const uint32_t low = std::min(a, root);
                    const uint32_t high = std::max(a, root);
                    parent[high] = low;
                    Rect& keep = box[low];
                    const Rect& gone = box[high];
                    keep.left = std::min(keep.left, gone.left);
                    keep.top = std::min(keep.top, gone.top);
                    keep.right = std::max(keep.right, gone.right);
                    keep.bottom = std::max(keep.bottom, gone.bottom);
                    root = low;
                }
                Rect& r = box[root];
                r.left = std::min(r.left, left);
                r.right = std::max(r.right, right);
                r.bottom = y_;
            } else {
                root = uint32_t(labels_++);
                parent[root] = root;
                box[root] = Rect{left, y_, right, y_};
            }
            *here++ = Run{left, right, root};
        }
        *here = Run{kFar, kFar, 0};
        std::swap(above_, here_);
        ++y_;
    }

    // add_same_row: the next row, the same as the one before: each run touches only the one above
    // it, with the same columns (two runs of a row lie two columns apart at least), and goes on its
    // mark downwards.
    void add_same_row() {
        Rect* const box = b_.box.data();
        Run* here = here_;
        for (const Run* above = above_; above->left != kFar; ++above) {
            const uint32_t root = root_of(above->label);
            box[root].bottom = y_;
            *here++ = Run{above->left, above->right, root};
        }
        *here = Run{kFar, kFar, 0};
        std::swap(above_, here_);
        ++y_;
    }

    // boxes: the rectangle of each mark, moved down by `dy`, in the order of their first pixels.
    std::vector<Rect> boxes(int32_t dy) const {
        size_t roots = 0;
        for (size_t i = 0; i < labels_; ++i) roots += b_.parent[i] == i;
        std::vector<Rect> out;
        out.reserve(roots);
        for (size_t i = 0; i < labels_; ++i) {
            if (b_.parent[i] != i) continue;
            const Rect& r = b_.box[i];
            out.push_back(Rect{r.left, r.top + dy, r.right, r.bottom + dy});
        }
        return out;
    }

    // labels: the labels given so far (each mark's first run, and runs that joined others later).
    size_t labels() const { return labels_; }

    // whole_marks: how many marks none of whose pixels lie in the row added last (so that no row
    // below can touch them: their rectangles are final) give true for `wanted`, their rectangles
    // moved down by `dy`; counted over all calls, each mark once.  A call looks at the marks
    // started since the last and at those still open then; one less than `tall` rows high is
    // never wanted.
    int32_t whole_marks(int32_t dy, int32_t tall, const std::function<bool(const Rect&)>& wanted) {
        std::vector<uint32_t>& open = b_.open;
        for (; seen_ < labels_; ++seen_) open.push_back(uint32_t(seen_));
        size_t still = 0;
        for (const uint32_t i : open) {
            if (b_.parent[i] != i) continue;  // joined to another mark, which is looked at itself
            const Rect& r = b_.box[i];
            if (r.bottom >= y_ - 1) {
                open[still++] = i;
                continue;
            }
            if (r.bottom - r.top + 1 >= tall && wanted(Rect{r.left, r.top + dy, r.right, r.bottom + dy})) ++whole_;
        }
        open.resize(still);
        return whole_;
    }

private:
    // root_of: the root of label `i`, halving the path on the way.
    uint32_t root_of(uint32_t i) {
        uint32_t* const parent = b_.parent.data();
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    }

    LabelBuffers& b_;
    Run* above_ = nullptr;  // the runs of the row above, then an end marker
    Run* here_ = nullptr;   // room for the row being added
    size_t labels_ = 0;
    int32_t y_ = 0;       // the row added next
    size_t seen_ = 0;     // labels whole_marks() has taken in its open ones
    int32_t whole_ = 0;   // the marks whole_marks() has counted
};

// or_shifted: out[x] |= in[x + d] for every pixel x of `n` words (pixels past either end blank).
void or_shifted(const Word* in, int32_t n, int32_t d, Word* out) {
    const int32_t q = (d < 0 ? -d : d) / kWordBits;  // whole words
    const int32_t r = (d < 0 ? -d : d) % kWordBits;  // and bits
    if (r == 0) {
        if (d >= 0)
            for (int32_t k = 0; k + q < n; ++k) out[k] |= in[k + q];
        else
            for (int32_t k = q; k < n; ++k) out[k] |= in[k - q];
        return;
    }
    if (d >= 0) {
        for (int32_t k = 0; k + q + 1 < n; ++k) out[k] |= in[k + q] << r | in[k + q + 1] >> (kWordBits - r);
        if (n - 1 - q >= 0) out[n - 1 - q] |= in[n - 1] << r;
    } else {
        if (q < n) out[q] |= in[0] >> r;
        for (int32_t k = q + 1; k < n; ++k) out[k] |= in[k - q] >> r | in[k - q - 1] << (kWordBits - r);
    }
}

// spread_rows: out[x] = in[x - after] | ... | in[x + before] for every pixel x of `n` words (pixels
// past either end blank), where in[] is the OR of the `rows` rows of `n` words from `first`, both
// reaches below a word, in one pass (each word's rows ORed once, as it is first reached).
void spread_rows(const Word* first, int32_t n, int32_t rows, int32_t before, int32_t after, Word* out) {
    const auto column = [&](int32_t k) {
        Word v = first[k];
        for (int32_t s = 1; s < rows; ++s) v |= first[size_t(s) * size_t(n) + size_t(k)];
        return v;
    };
    Word prev = 0;
    Word v = column(0);
    for (int32_t k = 0; k < n; ++k) {
        const Word next = k + 1 < n ? column(k + 1) : 0;
        Word g = v;
        for (int32_t d = 1; d <= before; ++d) g |= v << d | next >> (kWordBits - d);
        for (int32_t d = 1; d <= after; ++d) g |= v >> d | prev << (kWordBits - d);
        out[k] = g;
        prev = v;
        v = next;
    }
}


// drop_specks: clears from the `h` rows of `image` (`n` words each after a blank word, and a blank
// word after them; nothing outside the part) every mark that fits in a kSpeckPixels-square window
// whose ring of pixels around it holds no ink: such a mark is whole inside the window.  For the
// window at column x, row y, the ring is clear when rows y - 1 and y + 2 hold no ink in columns
// x - 1 .. x + 2 and rows y and y + 1 none in columns x - 1 and x + 2; every pixel inside a clear
// window goes.  Windows start in the part: at a row of it and, in the first word, a column that
// `first_mask` keeps.  `work` is room the rows' sums are kept in.
void drop_specks(Word* image, int32_t h, int32_t n, Word first_mask, std::vector<Word>* work) {
    static_assert(kSpeckPixels == 2, "the window's ring is worked out for 2 pixels");
    const size_t stride = size_t(n) + 2;
    // Rows -1 .. h + 1 of each sum (blank off the part), a blank word on either side; then two rows
    // of clear windows.
    const size_t rows = size_t(h) + 3;
    work->assign(2 * rows * stride + 2 * stride, 0);
    Word* const across = work->data() + 1;          // ink in columns x - 1 .. x + 2, row -1 first
    Word* const sides = across + rows * stride;     // ink in column x - 1 or x + 2
    Word* const before = sides + rows * stride;     // windows at row y - 1 with a clear ring
    Word* const here = before + stride;             // and at row y
    for (int32_t y = 0; y < h; ++y) {
        const Word* r = image + size_t(y) * stride + 1;
        Word* a = across + size_t(y + 1) * stride;
        Word* e = sides + size_t(y + 1) * stride;
        for (int32_t k = 0; k < n; ++k) {
            const Word side = (r[k] >> 1 | r[k - 1] << (kWordBits - 1)) | (r[k] << 2 | r[k + 1] >> (kWordBits - 2));
            e[k] = side;
            a[k] = side | r[k] | (r[k] << 1 | r[k + 1] >> (kWordBits - 1));
        }
    }
    for (int32_t y = 0; y < h; ++y) {
        const Word* up = across + size_t(y) * stride;        // row y - 1
        const Word* down = across + size_t(y + 3) * stride;  // row y + 2
        const Word* e0 = sides + size_t(y + 1) * stride;
        const Word* e1 = sides + size_t(y + 2) * stride;
        for (int32_t k = 0; k < n; ++k) here[k] = ~(up[k] | down[k] | e0[k] | e1[k]);
        here[0] &= first_mask;
        // A pixel lies in the windows at columns x - 1 and x of rows y - 1 and y.
        Word* r = image + size_t(y) * stride + 1;
        for (int32_t k = 0; k < n; ++k) before[k] |= here[k];
        for (int32_t k = 0; k < n; ++k) r[k] &= ~(before[k] | before[k] >> 1 | before[k - 1] << (kWordBits - 1));
        std::memcpy(before, here, size_t(n) * sizeof(Word));
    }
}

// PartRows: the rows of a part of a page (clipped to the page) as 64-pixel words, read from the
// page word holding the part's first column so that no pixel moves; the columns left and right of
// the part are cleared in the first and last word.  No words for a null or non-1-bpp page or a
// part off the page.
struct PartRows {
    PartRows(PIX* page, const Rect& clip, bool blank) : inverted(blank) {
        if (page == nullptr || pixGetDepth(page) != 1) return;
        const int32_t left = std::max(clip.left, 0);
        const int32_t right = std::min(clip.right, pixGetWidth(page) - 1);
        top = std::max(clip.top, 0);
        const int32_t bottom = std::min(clip.bottom, pixGetHeight(page) - 1);
        if (left > right || top > bottom) return;
        wpl = pixGetWpl(page);
        data = pixGetData(page);
        first = left / kPixWordBits;
        x0 = first * kPixWordBits;
        words = (right - x0 + kWordBits) / kWordBits;
        h = bottom - top + 1;
        first_mask = ~Word{0} >> (left - x0);
        const int32_t last_bits = right - x0 - (words - 1) * kWordBits + 1;  // 1..64
        last_mask = last_bits == kWordBits ? ~Word{0} : ~(~Word{0} >> last_bits);
        paired = first + 2 * words <= wpl;
    }

    void clear_outside(Word* row) const {
        row[0] &= first_mask;
        row[words - 1] &= last_mask;
    }

    // load: the part's row y (0 is its top row) into `out`, inverted when so made; a row's last page
    // word may lack its pair.
    void load(int32_t y, Word* out) const {
        const l_uint32* line = data + size_t(top + y) * size_t(wpl) + size_t(first);
        const int32_t whole = paired ? words : words - 1;
        for (int32_t k = 0; k < whole; ++k) out[k] = Word{line[2 * k]} << kPixWordBits | line[2 * k + 1];
        if (!paired) out[words - 1] = Word{line[2 * (words - 1)]} << kPixWordBits;
        if (inverted)
            for (int32_t k = 0; k < words; ++k) out[k] = ~out[k];
        clear_outside(out);
    }

    bool inverted = false;  // the blank pixels are read
    const l_uint32* data = nullptr;
    int32_t wpl = 0;
    int32_t first = 0;  // the page word of the part's first column
    int32_t x0 = 0;     // the page column of the words' first pixel
    int32_t top = 0;    // the page row of the part's first row
    int32_t words = 0;  // words a row
    int32_t h = 0;      // rows
    Word first_mask = 0;
    Word last_mask = 0;
    bool paired = false;
};

// same_words: a[k] == b[k] for every k < n.
bool same_words(const Word* a, const Word* b, int32_t n) {
    Word differ = 0;
    for (int32_t k = 0; k < n; ++k) differ |= a[k] ^ b[k];
    return differ == 0;
}

// Which pixels of a part are labelled, and whether specks are left out.
enum class Pixels { kInk, kBlank };

// part_marks: the marks of the part `clip` of `page` dilated by a `size` brick (its ink or its blank
// pixels, the latter undilated; less specks when `unspecked`, undilated), as the header's functions
// give them.
std::vector<Rect> part_marks(PIX* page, const Rect& clip, int32_t size, Pixels pixels, bool unspecked) {
    if (size < 1) return {};
    const PartRows part(page, clip, pixels == Pixels::kBlank);
    if (part.words == 0) return {};
    const int32_t words = part.words;
    const int32_t x0 = part.x0;
    const int32_t top = part.top;
    const int32_t h = part.h;
    const Word first_mask = part.first_mask;
    const auto clear_outside = [&](Word* row) { part.clear_outside(row); };
    const auto load = [&](int32_t y, Word* out) { part.load(y, out); };
    LabelBuffers& b = buffers;
    b.row.resize(3 * size_t(words));
    Word* row = b.row.data();
    Word* last = row + 2 * size_t(words);  // the row labelled before
    RunLabeller labeller(&b, words);
    // label: `next` (its words may be swapped into `last`) is the next row.
    int32_t labelled = 0;
    const auto label = [&](Word*& next) {
        if (labelled++ > 0 && same_words(next, last, words)) labeller.add_same_row();
        else labeller.add_row(next, words, x0);
        std::swap(next, last);
    };
    if (unspecked) {
        const size_t stride = size_t(words) + 2;
        b.image.resize(size_t(h) * stride);
        for (int32_t y = 0; y < h; ++y) {
            Word* const at = b.image.data() + size_t(y) * stride;
            at[0] = at[words + 1] = 0;
            load(y, at + 1);
        }
        drop_specks(b.image.data(), h, words, first_mask, &b.specks);
        for (int32_t y = 0; y < h; ++y) {
            const Word* at = b.image.data() + size_t(y) * stride + 1;
            if (y > 0 && same_words(at, at - stride, words)) labeller.add_same_row();
            else labeller.add_row(at, words, x0);
        }
        return labeller.boxes(top);
    }
    if (size == 1) {
        for (int32_t y = 0; y < h; ++y) {
            load(y, row);
            label(row);
        }
        return labeller.boxes(top);
    }
    // A pixel spreads over the brick around it, its centre at size / 2 (as Leptonica centres a
    // brick): over columns x - size / 2 .. x + (size - 1) / 2 and the same rows.
    const int32_t before = size / 2;
    const int32_t after = size - 1 - before;
    b.image.resize(size_t(h) * size_t(words));
    for (int32_t y = 0; y < h; ++y) load(y, b.image.data() + size_t(y) * size_t(words));
    Word* grown = row + words;  // the rows reaching a row ORed in `row`, then spread here
    for (int32_t y = 0; y < h; ++y) {
        const int32_t y0 = std::max(0, y - after);
        const int32_t y1 = std::min(h - 1, y + before);
        const Word* source = b.image.data() + size_t(y0) * size_t(words);
        if (before < kWordBits && after < kWordBits) {
            spread_rows(source, words, y1 - y0 + 1, before, after, grown);
        } else {
            std::memcpy(row, source, size_t(words) * sizeof(Word));
            for (int32_t s = y0 + 1; s <= y1; ++s) {
                source += words;
                for (int32_t k = 0; k < words; ++k) row[k] |= source[k];
            }
            std::memcpy(grown, row, size_t(words) * sizeof(Word));
            for (int32_t d = -after; d <= before; ++d)
                if (d != 0) or_shifted(row, words, d, grown);
        }
        clear_outside(grown);
        label(grown);
    }
    return labeller.boxes(top);
}

}  // namespace

bool descent_rows(PIX* page, const Rect& clip, int32_t* top, int32_t* bottom) {
    const PartRows part(page, clip, false);
    if (part.words == 0) return false;
    const int32_t n = part.words;
    LabelBuffers& b = buffers;
    b.row.resize(2 * size_t(n));
    Word* const line = b.row.data();
    Word* const reach = line + n;  // pixels the chain now running down reaches in this row
    int32_t start = -1;            // the chain's first row (part rows), -1 while there is none
    int32_t best = -1;             // the longest chain so far: rows best_top .. best
    int32_t best_top = 0;
    for (int32_t y = 0; y < part.h; ++y) {
        part.load(y, line);
        Word any = 0;
        if (start >= 0) {
            // Each pixel reached spreads to the three below it; the ink there is reached.
            Word prev = 0;
            for (int32_t k = 0; k < n; ++k) {
                const Word v = reach[k];
                const Word next = k + 1 < n ? reach[k + 1] : 0;
                reach[k] = (v | v << 1 | next >> (kWordBits - 1) | v >> 1 | prev << (kWordBits - 1)) & line[k];
                any |= reach[k];
                prev = v;
            }
        }
        if (any == 0) {
            // The chain ends above: a new one starts at this row's ink.
            start = -1;
            for (int32_t k = 0; k < n; ++k) any |= reach[k] = line[k];
            if (any == 0) continue;
            start = y;
        }
        if (best < 0 || y - start > best - best_top) {
            best = y;
            best_top = start;
        }
    }
    if (best < 0) return false;
    *top = part.top + best_top;
    *bottom = part.top + best;
    return true;
}

std::vector<Rect> marks_unless(PIX* page, const Rect& clip, int32_t enough, int32_t every, int32_t tall,
                               const std::function<bool(const Rect&)>& wanted, bool* found) {
    *found = false;
    const PartRows part(page, clip, false);
    if (part.words == 0) return {};
    const int32_t words = part.words;
    LabelBuffers& b = buffers;
    b.row.resize(2 * size_t(words));
    Word* row = b.row.data();
    Word* last = row + words;  // the row labelled before
    RunLabeller labeller(&b, words);
    const int32_t period = std::max(1, every);
    bool looking = true;  // whole marks are still looked for
    for (int32_t y = 0; y < part.h; ++y) {
        part.load(y, row);
        if (y > 0 && same_words(row, last, words)) labeller.add_same_row();
        else labeller.add_row(row, words, part.x0);
        std::swap(row, last);
        if ((y + 1) % period != 0 || y + 1 == part.h || !looking) continue;
        // More marks than words labelled are specks (dots of grey print, a tint): letters are
        // seldom whole among them, and looking over each costs more than stopping would spare.
        looking = labeller.labels() <= size_t(y + 1) * size_t(words) * kMarksPerWord;
        if (looking && labeller.whole_marks(part.top, tall, wanted) >= enough) {
            *found = true;
            return {};
        }
    }
    return labeller.boxes(part.top);
}

std::vector<Rect> mark_boxes(PIX* pix) {
    if (pix == nullptr || pixGetDepth(pix) != 1) return {};
    return dilated_mark_boxes(pix, Rect{0, 0, pixGetWidth(pix) - 1, pixGetHeight(pix) - 1}, 1);
}

std::vector<Rect> dilated_mark_boxes(PIX* page, const Rect& clip, int32_t size) {
    return part_marks(page, clip, size, Pixels::kInk, false);
}

std::vector<Rect> blank_mark_boxes(PIX* page, const Rect& clip) {
    return part_marks(page, clip, 1, Pixels::kBlank, false);
}

std::vector<Rect> unspecked_mark_boxes(PIX* page, const Rect& clip, bool blank) {
    return part_marks(page, clip, 1, blank ? Pixels::kBlank : Pixels::kInk, true);
}

}  // namespace blockseg::host
