// fixture.h - small working images drawn directly by tests, and access to the block table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "blocks/block_table.h"
#include "image/working_image.h"

namespace blockseg::testing {

// make_working_image: replaces the calling thread's working image by a white one of width (a multiple
// of 8) by height pixels, marked valid, and empties the block table.
void make_working_image(int32_t width, int32_t height);

// ink: sets pixel (x, y) of the working image.
void ink(int32_t x, int32_t y);

// ink_rect: sets every pixel of the inclusive rectangle.
void ink_rect(int32_t left, int32_t top, int32_t right, int32_t bottom);

// draw: sets the pixels of a picture given as rows of text, '#' (or 'X') for ink, anything else
// white, with its top left corner at (x0, y0).
void draw(int32_t x0, int32_t y0, std::initializer_list<const char*> rows);

// put_blocks: empties the block table and fills it with the given records.
void put_blocks(std::initializer_list<CBlock> blocks);

// block: a record with the given rectangle and type and both counters 0.
CBlock block(int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t type = BT_UNDECIDED);

// table_blocks: a copy of the block table's records.
std::vector<CBlock> table_blocks();

// rect_of: "{l, t, r, b}" for messages.
std::string rect_of(const CBlock& b);

}  // namespace blockseg::testing
