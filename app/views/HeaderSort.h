#pragma once

#include "app/data/SortOrder.h"

#include <QHeaderView>
#include <algorithm>
#include <optional>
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

// Shows the direction of the leading sort term on `section`, the header last clicked,
// while that column still leads; otherwise no indicator.
template <typename Comparator>
void showSortIndicator(QHeaderView& header, int section, const std::optional<Comparator>& sectionComparator,
                       const std::vector<Comparator>& order) {
    if (order.empty() || !sectionComparator || !(sectionComparator->column == order.front().column)) {
        header.setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    header.setSortIndicator(section, order.front().order == SortOrder::forward ? Qt::AscendingOrder
                                                                               : Qt::DescendingOrder);
}

} // namespace Tessery
