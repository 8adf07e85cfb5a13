// reading_order.cpp - regions in the order of their first blocks.
#include "regions/reading_order.h"

#include <algorithm>

namespace blockseg::host {

std::vector<size_t> order_groups(const GroupSet& set) {
    std::vector<size_t> order;
    for (size_t i = 0; i < set.groups().size(); ++i)
        if (set.groups()[i].alive) order.push_back(i);
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return set.groups()[a].first_order < set.groups()[b].first_order; });
    return order;
}

}  // namespace blockseg::host
