#pragma once

#include "app/data/SortOrder.h"

#include <algorithm>
#include <vector>

namespace Tessery {

// The sort order after a click on a column header that sorts by `clicked`: a click on
// the column that leads reverses its direction; any other column moves to the head
// with its own first direction, and its earlier place in the order goes.
template <typename Comparator>
std::vector<Comparator> sortOrderAfterClick(std::vector<Comparator> order, const Comparator& clicked) {
    if (!order.empty() && order.front().column == clicked.column) {
        order.front().order =
            order.front().order == SortOrder::forward ? SortOrder::reverse : SortOrder::forward;
        return order;
    }
    std::erase_if(order, [&](const Comparator& comparator) { return comparator.column == clicked.column; });
    order.insert(order.begin(), clicked);
    return order;
}

} // namespace Tessery
