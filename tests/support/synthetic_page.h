// synthetic_page.h - deterministic synthetic page images for tests, golden files and benchmarks.
//
//   synth_page()         an A4 (or any size) page of text columns, title, pictures, drawings, rules
//   synth_block_grid()   a page with about n small separated blocks, for scaling measurements
//   write_pbm()          writes a packed page as a binary PBM (P4) file, for looking at a page
//
// Every page is laid out in inches with a private pseudo-random generator (splitmix64), then drawn at
// the requested resolution: the same description at 150, 300 or 600 dpi gives the same page, and
// the same description gives the same bits on every platform and standard library.
#pragma once

#include <cstdint>
#include <string>

#include "support/pbm.h"

namespace blockseg::testing {

// The layout of a synthetic page: what it holds and where.  Sizes are in inches unless stated
// otherwise.
struct SynthLayout {
    int32_t dpi = 300;
    double width_in = 8.27, height_in = 11.69;  // A4
    int32_t columns = 2;           // 1..4 text columns
    bool title = true;             // a full-width title line at the top
    int32_t pictures = 0;          // halftone-like pictures (random dots of varying density) placed in columns
    int32_t drawings = 0;          // line drawings (thin random strokes, boxes)
    int32_t rules = 0;             // horizontal/vertical rules between parts
    bool vertical_text = false;    // columns of characters (narrow tall bands) instead of lines
    double speck_density = 0.0;    // random specks per square inch
    int32_t margin_in_tenths = 8;  // page margins, tenths of an inch
    uint32_t seed = 1;
};

// synth_page: draws the page described by layout.  Text fills every column from top to bottom around
// the pictures, drawings and rules, which are placed in the columns where they fit (an item that
// finds no room after a few tries is left out).  The first rule goes under the title (when there is
// one), the next ones into the gutters between columns, the rest across single columns.  Specks are
// drawn last, from their own random stream, so a noisy page is the clean page with specks added.
// Out-of-range values are brought into range: dpi to 10..2400, columns to 1..4, sizes to at least
// one and at most 100 inches, margins to leave half an inch of text area, counts and densities to
// at least 0.
PackedPage synth_page(const SynthLayout& layout);

// The most blocks synth_block_grid places.
inline constexpr int32_t kMaxGridBlocks = 10000;

// synth_block_grid: a page with n_blocks (clamped to 0..kMaxGridBlocks) small word-like blocks on a
// grid with about one cell in ten left empty; the page grows with n_blocks (about 0.44 square inches
// per block: 21 by 21 inches for 1000 blocks).  Blocks are two to four heavy glyphs, 0.155 to
// 0.325 inches wide and 0.15 inches high, with gaps of at least 0.36 inches, so that each is found
// as one block at any resolution (the segmenter's table ends its cuts just short of 10000 blocks).
PackedPage synth_block_grid(int32_t dpi, int32_t n_blocks, uint32_t seed);

// write_pbm: writes page to path as a binary PBM; returns false when the file cannot be written.
bool write_pbm(const std::string& path, const PackedPage& page);

}  // namespace blockseg::testing
