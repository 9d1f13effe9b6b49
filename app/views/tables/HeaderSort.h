#pragma once

#include "app/data/queries/SortOrder.h"

#include <QHeaderView>
#include <algorithm>
#include <optional>
#include <utility>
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

// The header of a table that the database sorts: a click on a column gives the query's
// next order and is remembered, so the indicator shows on the column last clicked.
// `Model` gives each column's comparator by sortComparator(column).
template <typename Model>
class HeaderSorting {
public:
    using Comparator = decltype(std::declval<const Model&>().sortComparator(0));

    // Makes `header` clickable with its indicator shown; `section` is the column the
    // first order leads with.
    HeaderSorting(QHeaderView& header, const Model& model, int section)
        : m_header(&header)
        , m_model(&model)
        , m_section(section) {
        header.setSectionsClickable(true);
        header.setSortIndicatorShown(true);
    }

    // The order after a click on `column`; nullopt for a column the model does not have.
    std::optional<std::vector<Comparator>> click(int column, std::vector<Comparator> order) {
        if (column < 0 || column >= m_model->columnCount()) {
            return std::nullopt;
        }
        m_section = column;
        return sortOrderAfterClick(std::move(order), m_model->sortComparator(column));
    }

    // Shows `order` on the header; no indicator once the clicked column is gone.
    void show(const std::vector<Comparator>& order) const {
        const std::optional<Comparator> comparator =
            m_section < m_model->columnCount() ? std::optional<Comparator>(m_model->sortComparator(m_section))
                                               : std::nullopt;
        showSortIndicator(*m_header, m_section, comparator, order);
    }

private:
    QHeaderView* m_header;
    const Model* m_model;
    int m_section;
};

} // namespace Tessery
