// decide_block.h - the decision whether and how a block is cut, or which type it gets as a leaf.
#pragma once

#include "platform/isa.h"

#include <cstdint>

namespace blockseg {
BLOCKSEG_ISA_BEGIN

// Lengths are in working-image pixels, about 1/100 inch (kTallBand 65 is about 0.65 in).
// A block narrower or lower than this (right - left, bottom - top) is a BT_TINY leaf.
inline constexpr int32_t kTinyBlock = 10;
// Band height threshold of the leaf rules and of the three-way cuts.
inline constexpr int32_t kTallBand = 65;
// Band height threshold for a block that is a single band both ways.
inline constexpr int32_t kSingleBandMinHeight = 25;
// An inner gap of a three-way cut must be longer than this.
inline constexpr int32_t kInnerGapMin = 6;
// Least distance between an inner gap's region and the block's edge that leaves a part beyond it.
inline constexpr int32_t kRegionEdgeRoom = 4;
// Distance of every cut line from the gap, break line or region edge that it follows.
inline constexpr int32_t kCutOffset = 2;
// A block met while the table has fewer free slots than this is made a leaf without a cut: a cut
// inserts up to three records.
inline constexpr int32_t kSlotsPerCut = 3;

// decide_block: examines the block at index (below the count).
//   Returns 1: the block is a leaf; its type is BT_HBANDS, BT_VBANDS, BT_IRREGULAR or BT_TINY and
//              nothing else in the table changed.
//   Returns 0: the block was cut into k = 2, 3 or 4 parts: the first at index (tightened), the others
//              created behind it, the later records moved k - 1 slots back, record_split applied.
// On entry the type may hold a direction hint (1: skip the row gap search, 2: skip the column one).
int decide_block(int32_t index);

BLOCKSEG_ISA_END
}  // namespace blockseg
