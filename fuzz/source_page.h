// source_page.h - a packed source page as a host hands it over, painted from a fuzz input.
//
//   paint_page()   rows of a page of the given size, filled as the PagePlan says
//
// Every row buffer is its own heap block of exactly (width + 7) / 8 bytes, so that the address
// sanitizer sees a read past the end of a row; with a row period k the rows share k buffers, as a
// host may do for repeated rows (rows need not be distinct or contiguous).
#pragma once

#include <cstdint>
#include <vector>

#include "call_plan.h"

namespace blockseg::fuzz {

struct SourcePage {
    std::vector<std::vector<uint8_t>> buffers;
    std::vector<const uint8_t*> rows;  // one pointer per source row
};

// paint_page: builds the rows of a width x height page (both 1..kMaxSide) painted as plan says.
void paint_page(const PagePlan& plan, int32_t width, int32_t height, SourcePage* page);

}  // namespace blockseg::fuzz
