// headings.h - headings of text groups: lines of larger type divided from the text they were
// read with, and groups of few lines of larger type marked as headings.
//
//   divide_headings()         split a text group below its first lines when they are of larger type
//   divide_joined_headings()  the same for a group the joins made of several blocks
//   mark_headings()           TextRole::kHeading for short groups of larger type than the page's body
//
// The library keeps a heading in the block of the paragraph (or the rows of a table) right below
// it when nothing but the usual line spacing parts them.  A first line whose lower-case letters stand
// a quarter taller than those of the lines below it is of another type size: the block is divided
// below it, and each piece keeps the block as its member.
#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/page_result.h"

#include "regions/region_group.h"

namespace blockseg::host {

// divide_headings: divides each text group of `set` outside figures whose first one or two lines
// are of larger type than the lines below them (as the header says) and taller than the page's
// body lines (`line`, page pixels; nothing is divided when it is 0): the heading becomes a group
// of its own with TextRole::kHeading.  Both pieces are tightened to their ink.
void divide_headings(GroupSet* set, int32_t line);

// divide_joined_headings: the same for the groups the joins made of several of the page's `blocks`
// (source rectangles, by member index): each block goes with each piece whose rows it reaches.
void divide_joined_headings(GroupSet* set, const std::vector<PageBlock>& blocks, int32_t line);

// mark_headings: TextRole::kHeading for text groups of few lines of larger type than the page's
// body text (`line`, its median line height in page pixels; nothing is marked when it is 0).
void mark_headings(GroupSet* set, int32_t line);

}  // namespace blockseg::host
