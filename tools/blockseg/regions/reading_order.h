// reading_order.h - the order in which a reader takes the regions of a page.
//
//   order_groups()            the live groups of a page in reading order
#pragma once

#include <cstddef>
#include <vector>

#include "regions/region_group.h"

namespace blockseg::host {

// order_groups: indices of the live groups of `set` in reading order: the order of their first
// blocks, which is the library's reading order of the blocks.
std::vector<size_t> order_groups(const GroupSet& set);

}  // namespace blockseg::host
