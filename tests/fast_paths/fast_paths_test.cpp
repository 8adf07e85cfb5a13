// fast_paths_test.cpp - the word-at-a-time probes, the transposed column image and the planned
// resampling give exactly what the plain pixel-by-pixel walks give, on thousands of random cases and
// with every kernel the processor can run; the popcount build of the segmentation gives what the
// portable build gives, and the whole call gives the same blocks under every set of processor
// features.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "blocks/block_table.h"
#include "probes/bit_span.h"
#include "image/column_image.h"
#include "image/row_resampler.h"
#include "image/working_image.h"
#include "probes/axis.h"
#include "probes/first_words.h"
#include "probes/ink_probes.h"
#include "probes/line_mask.h"
#include "split/band_analysis.h"
#include "split/gap_search.h"
#include "split/segment_dispatch.h"
#include "split/segment_page.h"
#include "strokes/run_histogram.h"
#include "support/cpu_feature_sets.h"
#include "support/fixture.h"
#include "support/synthetic_page.h"

namespace blockseg::testing {
namespace {

// A small deterministic generator (xorshift64*), so that failures reproduce everywhere.
struct Random {
    uint64_t state;
    uint64_t next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 2685821657736338717ull;
    }
    int32_t below(int32_t n) { return int32_t(next() % uint64_t(n)); }
};

// The plain walks: one pixel at a time, stopping at the n-th ink pixel.
int plain_row_has_ink(int32_t y, int32_t from, int32_t end, int32_t n) {
    int32_t count = 0;
    for (int32_t x = from; x < end; ++x)
        if (pixel_is_ink(x, y) && ++count == n) return 1;
    return 0;
}

int plain_column_has_ink(int32_t x, int32_t from, int32_t end, int32_t n) {
    int32_t count = 0;
    for (int32_t y = from; y < end; ++y)
        if (pixel_is_ink(x, y) && ++count == n) return 1;
    return 0;
}

// A random working image: ink in runs, at a density that varies from image to image.
void random_image(Random& rnd, int32_t width, int32_t height) {
    make_working_image(width, height);
    const int32_t density = rnd.below(100);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (rnd.below(100) < density) ink(x, y);
}

TEST(FastPaths, ProbesAgreeWithPlainWalks) {
    Random rnd{0x9e3779b97f4a7c15ull};
    for (int32_t image = 0; image < 60; ++image) {
        const int32_t width = 8 * (1 + rnd.below(40));
        const int32_t height = 1 + rnd.below(300);
        random_image(rnd, width, height);
        ASSERT_EQ(build_column_image(), 1);
        for (int32_t probe = 0; probe < 400; ++probe) {
            const int32_t n = rnd.below(12) - 1;  // -1 to 10
            const int32_t y = rnd.below(height), x = rnd.below(width);
            const int32_t x_from = rnd.below(width + 1), x_end = rnd.below(width + 1);
            const int32_t y_from = rnd.below(height + 1), y_end = rnd.below(height + 1);
            ASSERT_EQ(row_has_ink(y, x_from, x_end, n), plain_row_has_ink(y, x_from, x_end, n))
                << "row " << y << " [" << x_from << ", " << x_end << ") n " << n;
            ASSERT_EQ(column_has_ink(x, y_from, y_end, n), plain_column_has_ink(x, y_from, y_end, n))
                << "column " << x << " [" << y_from << ", " << y_end << ") n " << n;
        }
        drop_column_image();  // the walk without the transposed copy agrees too
        for (int32_t probe = 0; probe < 100; ++probe) {
            const int32_t n = rnd.below(6), x = rnd.below(width);
            const int32_t y_from = rnd.below(height + 1), y_end = rnd.below(height + 1);
            ASSERT_EQ(column_has_ink(x, y_from, y_end, n), plain_column_has_ink(x, y_from, y_end, n));
        }
    }
}

// The batched probes, with the vector first-words kernel and with the plain loop, mark exactly the
// lines that the plain walks find ink in: rows and columns, stretches of one word and of many,
// counts up to 64 lines, every ink count asked for.
TEST(FastPaths, LineMasksAgreeWithPlainWalks) {
    Random rnd{0x5eed};
    const std::vector<uint32_t> levels = cpu_feature_levels();
    for (int32_t image = 0; image < 40; ++image) {
        const int32_t width = 8 * (1 + rnd.below(60));
        const int32_t height = 1 + rnd.below(400);
        random_image(rnd, width, height);
        ASSERT_EQ(build_column_image(), 1);
        for (const uint32_t level : levels) {
            SCOPED_TRACE(feature_set_name(level));
            const LimitCpuFeatures limit(level);
            const FirstWordsKernel kernel = first_words_kernel();
            for (int32_t probe = 0; probe < 60; ++probe) {
                const int32_t n = rnd.below(7) - 1;  // -1 to 5
                const bool rows = probe % 2 == 0;
                const int32_t lines = rows ? height : width, cross = rows ? width : height;
                const int32_t from = rnd.below(cross + 1), end = from + rnd.below(cross - from + 1);
                const int32_t y = rnd.below(lines), count = 1 + rnd.below(std::min(64, lines - y));
                uint64_t want = 0;
                for (int32_t i = 0; i < count; ++i) {
                    const int hit = rows ? plain_row_has_ink(y + i, from, end, n)
                                         : plain_column_has_ink(y + i, from, end, n);
                    want |= uint64_t(hit) << i;
                }
                const uint64_t got = rows ? line_ink_mask(RowLines::Probe(from, end, n), y, count, kernel)
                                          : line_ink_mask(ColumnLines::Probe(from, end, n), y, count, kernel);
                ASSERT_EQ(got, want) << (rows ? "rows " : "columns ") << y << " + " << count << " over ["
                                     << from << ", " << end << ") n " << n;
            }
        }
    }
}

// The gap search line by line with the plain walks, as the rule reads: the model that the walk
// over runs of lines probed in batches must agree with.
int plain_gap(bool rows, int32_t lo, int32_t hi, int32_t cross_lo, int32_t cross_hi, int32_t* start,
              int32_t* length) {
    const auto ink = [rows](bool along, int32_t line, int32_t from, int32_t end, int32_t n) {
        return along == rows ? plain_row_has_ink(line, from, end, n) : plain_column_has_ink(line, from, end, n);
    };
    const int32_t e = cross_hi - cross_lo;
    const bool narrow = e < kWideCutLine;
    const int32_t t = narrow ? kNarrowInkPixels : kWideInkPixels;
    const int32_t m = narrow ? kNarrowMinGap : kWideMinGap;
    int32_t white = 0, ink_run = 0, p = hi;
    bool leading = true;
    for (int32_t y = lo; y < hi; ++y) {
        if (ink(true, y, cross_lo, cross_hi, t)) {
            if (white >= m && !leading) {
                p = y;
                break;
            }
            if (++ink_run == 2) {
                leading = false;
                white = 0;
            }
        } else {
            ++white;
            ink_run = 0;
        }
    }
    if (p == hi) return 0;
    const int32_t g = p - white, n = white;
    if (g - lo < kGapMargin || hi - p < kGapMargin) return 0;
    if (narrow && n <= kShapeTestMaxGap) {
        const auto shape = [&](int32_t from, int32_t end) {
            int32_t run = 0;
            for (int32_t x = cross_lo; x < cross_hi; ++x) {
                if (ink(false, x, from, end, kShapeHitPixels)) ++run;
                else if (run > kShapeMinRun) break;
                else run = 0;
            }
            return run;
        };
        const int32_t c1 = shape(lo, g + kShapeGapLines), c2 = shape(p - kShapeGapLines, hi);
        if (c1 == 0 || c2 == 0 || 2 * std::min(c1, c2) > e) return 0;
        if (2 * std::max(c1, c2) > n && std::abs(c1 - c2) < kShapeMinDifference) return 0;
    }
    *start = g;
    *length = n;
    return 1;
}

// A random image of bands: runs of ink lines and of white lines of random lengths, across rows or
// across columns, over part of the image or all of it, with specks, so that gap searches meet gaps,
// near-gaps and lines of one, two and three ink pixels.
void banded_image(Random& rnd, int32_t width, int32_t height) {
    make_working_image(width, height);
    const bool across_rows = rnd.below(2) == 0;
    const int32_t lines = across_rows ? height : width, span = across_rows ? width : height;
    for (int32_t line = rnd.below(30); line < lines;) {
        const int32_t ink_lines = 1 + rnd.below(12), from = rnd.below(span / 3), end = span - rnd.below(span / 3);
        for (int32_t l = line; l < std::min(lines, line + ink_lines); ++l)
            for (int32_t i = from; i < end; ++i)
                if (rnd.below(4) != 0) across_rows ? ink(i, l) : ink(l, i);
        line += ink_lines + 1 + rnd.below(40);
    }
    for (int32_t speck = rnd.below(40); speck > 0; --speck) ink(rnd.below(width), rnd.below(height));
}

TEST(FastPaths, GapSearchAgreesWithLineByLineWalk) {
    Random rnd{31337};
    for (int32_t image = 0; image < 120; ++image) {
        const int32_t width = 8 * (4 + rnd.below(60)), height = 20 + rnd.below(400);
        banded_image(rnd, width, height);
        const bool transposed = image % 4 != 0;  // and a few without the transposed copy
        if (transposed) {
            ASSERT_EQ(build_column_image(), 1);
        }
        for (int32_t b = 0; b < 30; ++b) {
            const int32_t left = rnd.below(width / 2), top = rnd.below(height / 2);
            const int32_t right = left + rnd.below(width - left), bottom = top + rnd.below(height - top);
            for (const bool rows : {true, false}) {
                int32_t want_start = -1, want_length = -1, got_start = -1, got_length = -1;
                const int want = rows ? plain_gap(true, top, bottom, left, right, &want_start, &want_length)
                                      : plain_gap(false, left, right, top, bottom, &want_start, &want_length);
                const int got = rows ? find_row_gap(left, top, right, bottom, &got_start, &got_length)
                                     : find_column_gap(left, top, right, bottom, &got_start, &got_length);
                ASSERT_EQ(got, want) << (rows ? "rows" : "columns") << " of " << rect_of(block(left, top, right, bottom));
                ASSERT_EQ(got_start, want_start);
                ASSERT_EQ(got_length, want_length);
            }
        }
    }
}

// The band analysis line by line with the plain walks, as the rule reads.
BandOutcome plain_bands(bool rows, int32_t lo, int32_t hi, int32_t cross_lo, int32_t cross_hi) {
    int32_t band = 0, reference = 0, white = 0, ink_run = 0;
    bool open = false;
    for (int32_t y = lo; y <= hi; ++y) {
        if (rows ? plain_row_has_ink(y, cross_lo, cross_hi, kBandInkPixels)
                 : plain_column_has_ink(y, cross_lo, cross_hi, kBandInkPixels)) {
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
        if (reference != 0 && std::abs(reference - band) > kBandEqualSlack) {
            const int32_t u = std::min(reference, band), v = std::max(reference, band);
            if (u >= kBandIrregularSize || std::abs(v - 2 * u) > kBandDoubleSlack) {
                const int32_t c = y - white - band;
                if (c - lo > kBandBreakMargin) return BandOutcome{1, c, y - white, 0, 0};
                break;
            }
            band = u;
        }
        reference = band;
        band = 0;
        white = 0;
        open = false;
    }
    const int32_t h = std::max(band, reference);
    return BandOutcome{0, 0, 0, h, (hi - lo) - h <= kSingleBandSlack ? 1 : 0};
}

TEST(FastPaths, BandAnalysisAgreesWithLineByLineWalk) {
    Random rnd{4242};
    for (int32_t image = 0; image < 120; ++image) {
        const int32_t width = 8 * (4 + rnd.below(60)), height = 20 + rnd.below(400);
        banded_image(rnd, width, height);
        if (image % 4 != 0) {
            ASSERT_EQ(build_column_image(), 1);
        }
        for (int32_t b = 0; b < 30; ++b) {
            const int32_t left = rnd.below(width / 2), top = rnd.below(height / 2);
            const int32_t right = left + rnd.below(width - left), bottom = top + rnd.below(height - top);
            for (const bool rows : {true, false}) {
                const BandOutcome want = rows ? plain_bands(true, top, bottom, left, right)
                                              : plain_bands(false, left, right, top, bottom);
                const BandOutcome got = rows ? analyse_row_bands(left, top, right, bottom)
                                             : analyse_column_bands(left, top, right, bottom);
                ASSERT_TRUE(got.broke == want.broke && got.break_line == want.break_line &&
                            got.last_line == want.last_line && got.height == want.height &&
                            got.single == want.single)
                    << (rows ? "rows" : "columns") << " of " << rect_of(block(left, top, right, bottom))
                    << ": broke " << got.broke << " at " << got.break_line << ", height " << got.height
                    << " against " << want.broke << " at " << want.break_line << ", height " << want.height;
            }
        }
    }
}

// The plain run histogram of the inner rectangle, one pixel at a time along rows or columns.
std::vector<int32_t> plain_runs(bool along_rows, int32_t left, int32_t top, int32_t right,
                                int32_t bottom) {
    std::vector<int32_t> hist(size_t(std::max(right - left, bottom - top)) + 1, 0);
    const int32_t lines_from = along_rows ? top + 12 : left + 12, lines_end = along_rows ? bottom - 12 : right - 12;
    const int32_t from = along_rows ? left + 12 : top + 12, end = along_rows ? right - 12 : bottom - 12;
    for (int32_t line = lines_from; line < lines_end; ++line) {
        int32_t run = 0;
        for (int32_t i = from; i < end; ++i) {
            if (along_rows ? pixel_is_ink(i, line) : pixel_is_ink(line, i)) {
                ++run;
            } else if (run > 0) {
                ++hist[size_t(run)];
                run = 0;
            }
        }
        if (run > 0) ++hist[size_t(run)];
    }
    return hist;
}

TEST(FastPaths, RunHistogramsAgreeWithPlainWalks) {
    Random rnd{2024};
    for (int32_t image = 0; image < 80; ++image) {
        const int32_t width = 8 * (4 + rnd.below(30)), height = 26 + rnd.below(200);
        random_image(rnd, width, height);
        for (const bool transposed : {true, false}) {
            if (transposed) ASSERT_EQ(build_column_image(), 1);
            else drop_column_image();
            for (int32_t b = 0; b < 10; ++b) {
                const int32_t left = rnd.below(width / 2), top = rnd.below(height / 2);
                const int32_t right = left + rnd.below(width - left), bottom = top + rnd.below(height - top);
                const size_t entries = size_t(std::max(right - left, bottom - top)) + 1;
                std::vector<int32_t> rows(entries, 0), columns(entries, 0);
                row_run_histogram(rows.data(), left, top, right, bottom);
                column_run_histogram(columns.data(), left, top, right, bottom);
                ASSERT_EQ(rows, plain_runs(true, left, top, right, bottom));
                ASSERT_EQ(columns, plain_runs(false, left, top, right, bottom));
            }
        }
    }
}

// A line of runs: white and ink runs of random lengths, short ones mostly, some past 64 pixels.
std::vector<uint8_t> random_run_line(Random& rnd, int32_t pixels) {
    std::vector<uint8_t> line(size_t(pixels + 7) / 8 + size_t(kLinePadding), 0);
    const int32_t longest = 1 + rnd.below(120);
    bool inked = rnd.below(2) == 0;
    for (int32_t x = 0; x < pixels; inked = !inked) {
        const int32_t run = 1 + (rnd.below(4) == 0 ? rnd.below(longest) : rnd.below(6));
        for (int32_t i = 0; i < run && x < pixels; ++i, ++x)
            if (inked) line[size_t(x) >> 3] |= kPixelMask[x & 7];
    }
    return line;
}

TEST(FastPaths, LineRunStatisticsAgreeWithHistograms) {
    Random rnd{5150};
    for (int32_t c = 0; c < 20000; ++c) {
        const int32_t pixels = 1 + rnd.below(400);
        const std::vector<uint8_t> line = random_run_line(rnd, pixels);
        const int32_t from = rnd.below(pixels + 1), end = rnd.below(pixels + 1);
        std::vector<int32_t> hist(size_t(pixels) + 1, 0);
        add_span_runs(line.data(), from, end, hist.data());
        const RunStats expected = run_stats(hist.data(), int32_t(hist.size()));
        RunStats got{0, 0, 0};
        add_line_run_stats(line.data(), from, end, &got);
        ASSERT_TRUE(got.runs == expected.runs && got.pixels == expected.pixels &&
                    got.long_runs == expected.long_runs)
            << "pixels [" << from << ", " << end << ") of " << pixels << ": runs " << got.runs << "/"
            << expected.runs << ", ink " << got.pixels << "/" << expected.pixels << ", long "
            << got.long_runs << "/" << expected.long_runs;
    }
}

// The fine-stroke verdict counted on lines both ways (with the transposed copy) is the verdict of
// the histograms (without it), on images of strokes that pass and fail the test.
TEST(FastPaths, FineStrokeVerdictAgreesWithHistograms) {
    Random rnd{77};
    int32_t passed = 0, failed = 0;
    for (int32_t image = 0; image < 60; ++image) {
        const int32_t width = 8 * (8 + rnd.below(40)), height = 40 + rnd.below(300);
        make_working_image(width, height);
        for (int32_t stroke = rnd.below(400); stroke > 0; --stroke) {
            const int32_t x = rnd.below(width), y = rnd.below(height), length = 1 + rnd.below(70);
            if (rnd.below(2) == 0) ink_rect(x, y, std::min(width - 1, x + length), y);
            else ink_rect(x, y, x, std::min(height - 1, y + length));
        }
        for (int32_t b = 0; b < 8; ++b) {
            const int32_t left = rnd.below(width / 3), top = rnd.below(height / 3);
            const CBlock blk = block(left, top, left + width / 2 + rnd.below(width / 2 - left),
                                     top + height / 2 + rnd.below(height / 2 - top));
            drop_column_image();
            const int expected = has_fine_strokes(blk);
            ASSERT_EQ(build_column_image(), 1);
            ASSERT_EQ(has_fine_strokes(blk), expected) << "image " << image << " block " << rect_of(blk);
            (expected ? passed : failed) += 1;
        }
    }
    EXPECT_GT(passed, 0);
    EXPECT_GT(failed, 0);
}

TEST(FastPaths, ColumnImageIsTheTranspose) {
    Random rnd{42};
    // Heights and widths around the strips and chunks of every way of transposing.
    const std::vector<uint32_t> levels = cpu_feature_levels();
    for (const int32_t height : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 130}) {
        for (const int32_t width : {8, 24, 128, 136, 200}) {
            for (const uint32_t level : levels) {
                SCOPED_TRACE(feature_set_name(level));
                const LimitCpuFeatures limit(level);
                random_image(rnd, width, height);
                ASSERT_EQ(build_column_image(), 1);
                for (int32_t x = 0; x < width; ++x) {
                    for (int32_t y = 0; y < height; ++y) {
                        const uint8_t* line = column_line(x);
                        ASSERT_EQ((line[y >> 3] & kPixelMask[y & 7]) != 0, pixel_is_ink(x, y))
                            << width << " x " << height << " pixel (" << x << ", " << y << ")";
                    }
                }
            }
        }
    }
}

TEST(FastPaths, PlannedResamplingAgreesWithScaleRow) {
    Random rnd{7};
    const std::vector<uint32_t> levels = cpu_feature_levels();
    for (int32_t c = 0; c < 3000; ++c) {
        // Reductions up to 1:16 (past the one-window limit) and enlargements up to 4:1.
        const int32_t dst_bytes = 1 + rnd.below(40);
        const int32_t src_bytes = c % 5 == 0 ? 1 + rnd.below(dst_bytes) : 1 + rnd.below(16 * dst_bytes);
        std::vector<uint8_t> src(static_cast<size_t>(src_bytes));
        const int32_t density = rnd.below(4);  // white rows, sparse, dense, random
        for (auto& b : src) {
            const uint64_t r = rnd.next();
            b = density == 0 ? 0 : density == 1 ? uint8_t((r & 0x3f) == 0 ? r >> 8 : 0) : uint8_t(r >> 16);
        }
        std::vector<uint8_t> expected(size_t(dst_bytes), 0xA5);
        scale_row(src.data(), src_bytes, expected.data(), dst_bytes);
        // The plan as made for this processor, then each slower way it can fall back to: pairs
        // one at a time, then 64-bit windows only.
        for (const uint32_t level : levels) {
            const LimitCpuFeatures limit(level);
            RowResamplingPlan plan{};
            ASSERT_EQ(plan_row_resampling(&plan, src_bytes, dst_bytes), 1);
            std::vector<uint8_t> got(size_t(dst_bytes), 0x5A);
            resample_row(plan, src.data(), got.data());
            free_row_resampling(&plan);
            ASSERT_EQ(got, expected) << src_bytes << " -> " << dst_bytes << " bytes, "
                                     << feature_set_name(level);
        }
    }
}

// varied_layout: a generated page whose columns, pictures, drawings, rules, vertical text, specks
// and resolution vary with seed, so that a series of seeds holds pages of every kind.
SynthLayout varied_layout(uint32_t seed) {
    SynthLayout layout;
    layout.columns = 1 + int32_t(seed % 4);
    layout.pictures = int32_t(seed % 3);
    layout.drawings = int32_t(seed % 2);
    layout.rules = int32_t(seed % 4);
    layout.vertical_text = seed % 5 == 0;
    layout.speck_density = seed % 3 == 0 ? 60.0 : 0.0;
    layout.dpi = seed % 2 == 0 ? 300 : 200;
    layout.seed = seed;
    return layout;
}

#if defined(BLOCKSEG_HAVE_ISA_POPCNT)
// The table left by one build's segmentation of the current working image, from the whole-image root.
std::vector<CBlock> segment_with(void (*segment)()) {
    put_blocks({block(0, 0, g_work.work_width - 1, g_work.work_height - 1)});
    segment();
    return table_blocks();
}

void expect_builds_agree(const char* what) {
    const std::vector<CBlock> portable = segment_with(isa_base::segment_page);
    const std::vector<CBlock> popcount = segment_with(isa_popcnt::segment_page);
    ASSERT_EQ(portable.size(), popcount.size()) << what;
    for (size_t i = 0; i < portable.size(); ++i) {
        const CBlock& a = portable[i];
        const CBlock& b = popcount[i];
        ASSERT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom &&
                    a.type == b.type && a.group_open == b.group_open && a.group_close == b.group_close)
            << what << ": block " << i << " " << rect_of(a) << " against " << rect_of(b);
    }
}
#endif

TEST(FastPaths, PopcountBuildAgreesWithPortableBuild) {
#if defined(BLOCKSEG_HAVE_ISA_POPCNT)
    if (!popcount_build_usable()) GTEST_SKIP() << "this processor has no popcount instruction";
    // Generated pages of every kind, their working images made by the whole call.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        const SynthLayout layout = varied_layout(seed);
        std::vector<Block> blocks;
        ASSERT_EQ(segment(synth_page(layout), layout.dpi, nullptr, &blocks), 0);
        expect_builds_agree("page");
    }
    // Random images: noise of every density, which ends in irregular and trimmed leaves.
    Random rnd{99};
    for (int32_t image = 0; image < 40; ++image) {
        random_image(rnd, 8 * (4 + rnd.below(60)), 20 + rnd.below(400));
        ASSERT_EQ(build_column_image(), 1);
        expect_builds_agree("noise");
    }
#else
    GTEST_SKIP() << "the library holds only the portable build";
#endif
}

// The whole call under every subset of the processor's features (popcount build or not, each
// transposer and each resampling kernel) gives the blocks it gives with all of them.
TEST(FastPaths, WholeCallAgreesUnderEveryFeatureSet) {
    const std::vector<uint32_t> sets = cpu_feature_subsets();
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        const SynthLayout layout = varied_layout(seed);
        const PackedPage page = synth_page(layout);
        std::vector<Block> expected;
        ASSERT_EQ(segment(page, layout.dpi, nullptr, &expected), 0);
        ASSERT_FALSE(expected.empty());
        for (const uint32_t set : sets) {
            const LimitCpuFeatures limit(set);
            std::vector<Block> got;
            ASSERT_EQ(segment(page, layout.dpi, nullptr, &got), 0);
            EXPECT_EQ(format_blocks(got), format_blocks(expected))
                << "page " << seed << " with " << feature_set_name(set);
        }
    }
}

}  // namespace
}  // namespace blockseg::testing
