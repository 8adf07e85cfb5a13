// reading_order.h - the order in which a reader takes the regions of a page.
//
//   order_groups()            the live groups of a page in reading order
//
// A region comes before another when it stands above it in the same columns, or when it stands to
// its left, beside it (its column piece, regions a few lines apart over common columns, reaches up
// to the other's rows), and no region that spans both lies between them (so a column is read to its foot before
// the next column, and a full-width region closes the columns above it).  A narrow region that
// dot leaders lead to from the lines on its left (the page numbers of a table of contents) is read
// with those lines, before the regions below them.  Among the regions that
// may come next, the one whose first block the library reads first goes first: the blocks' order
// stays wherever it agrees with the page.
#pragma once

#include <cstddef>
#include <vector>

#include "regions/region_group.h"

namespace blockseg::host {

// order_groups: indices of the live groups of `set` in reading order, as the header says; `line` is
// the page's body line height (page pixels).  Pages of more than a few hundred regions (grids of
// marks) keep the order of their first blocks.
std::vector<size_t> order_groups(const GroupSet& set, int32_t line);

}  // namespace blockseg::host
