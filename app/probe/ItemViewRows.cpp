/*
 * Builds the JSON that itemViewRows returns for an item view. shownColumns fixes the logical
 * columns in on-screen order, and itemViewRows takes the column titles from them. addRows then
 * walks the model depth-first from the view's root index and recurses only into expanded tree
 * rows, so a parent row always comes just before its children. cellText turns each cell into the
 * text a user reads. Rectangles come from the view's visualRect mapped to global coordinates, so
 * only cells inside the viewport get one.
 */
#include "app/probe/ItemViewRows.h"

#include <QAbstractItemView>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QListView>
#include <QTableView>
#include <QTreeView>
#include <algorithm>

namespace Tessery::ProbeDescription {
namespace {

// Only a table or a tree has a horizontal header; any other view gets null, and shownColumns then
// reports a single column.
const QHeaderView* headerOf(const QAbstractItemView* view) {
    if (const auto* table = qobject_cast<const QTableView*>(view)) {
        return table->horizontalHeader();
    }
    if (const auto* tree = qobject_cast<const QTreeView*>(view)) {
        return tree->header();
    }
    return nullptr;
}

// Logical columns in the order they stand on screen, hidden ones left out.
QList<int> shownColumns(const QAbstractItemView* view) {
    const QAbstractItemModel* model = view->model();
    const QHeaderView* header = headerOf(view);
    QList<int> columns;
    if (!header) {
        const auto* list = qobject_cast<const QListView*>(view);
        // A list view shows one model column, which may not be column 0; any other headerless view
        // is taken to show column 0.
        columns.append(list ? list->modelColumn() : 0);
        return columns;
    }
    // Walking visual positions and asking each for its logical index gives screen order: with
    // logical section 2 dragged to the front, the result is [2, 0, 1]. The bounds check drops
    // sections that the model does not have.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && logical < model->columnCount() && !header->isSectionHidden(logical)) {
            columns.append(logical);
        }
    }
    return columns;
}

// Tries the display, accessible-text and tool-tip roles in turn, so the first valid one wins.
QString cellText(const QModelIndex& index) {
    QVariant value = index.data(Qt::DisplayRole);
    // A cell drawn as a symbol says what it shows in its accessible text or tool tip.
    if (!value.isValid()) {
        value = index.data(Qt::AccessibleTextRole);
    }
    if (!value.isValid()) {
        value = index.data(Qt::ToolTipRole);
    }
    // A cell with none of those roles but a check state reads as "[x]" or "[ ]"; a cell with
    // nothing at all reads as the empty string.
    if (!value.isValid()) {
        const QVariant check = index.data(Qt::CheckStateRole);
        if (check.isValid()) {
            return check.toInt() == Qt::Checked ? QStringLiteral("[x]") : QStringLiteral("[ ]");
        }
    }
    return value.toString();
}

// Appends one object per shown row under parent to rows, with depth counting the levels below the
// root index.
void addRows(const QAbstractItemView* view, const QList<int>& columns, const QModelIndex& parent, int depth,
             const QString& match, QJsonArray& rows) {
    const QAbstractItemModel* model = view->model();
    const auto* tree = qobject_cast<const QTreeView*>(view);
    const auto* table = qobject_cast<const QTableView*>(view);
    const QRect viewport = view->viewport()->rect();
    // A hidden row is skipped before any descent, so its children are left out too.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        if (table && table->isRowHidden(row)) {
            continue;
        }
        if (tree && tree->isRowHidden(row, parent)) {
            continue;
        }
        // The row's identity for selection and position is its first shown cell, or column 0 when
        // no column is shown. Children hang off column 0, hence siblingAtColumn(0) below.
        const QModelIndex first = model->index(row, columns.isEmpty() ? 0 : columns.front(), parent);
        const bool hasChildren = model->hasChildren(first.siblingAtColumn(0));
        const bool descend = tree && hasChildren && tree->isExpanded(first.siblingAtColumn(0));
        // A row with no cell exactly equal to match is left out, but its expanded children are
        // still searched and keep their true depth.
        if (!match.isEmpty() && std::none_of(columns.begin(), columns.end(), [&](int column) {
                return cellText(model->index(row, column, parent)) == match;
            })) {
            if (descend) {
                addRows(view, columns, first.siblingAtColumn(0), depth + 1, match, rows);
            }
            continue;
        }
        QJsonArray cells;
        bool struck = false;
        for (const int column : columns) {
            const QModelIndex cell = model->index(row, column, parent);
            cells.append(cellText(cell));
            const QVariant font = cell.data(Qt::FontRole);
            // The row is marked struck when any shown cell uses a struck-out font.
            struck = struck || (font.isValid() && font.value<QFont>().strikeOut());
        }
        QJsonObject out;
        out[QStringLiteral("cells")] = cells;
        out[QStringLiteral("depth")] = depth;
        if (struck) {
            out[QStringLiteral("struck")] = true;
        }
        out[QStringLiteral("selected")] = view->selectionModel() && view->selectionModel()->isSelected(first);
        QJsonArray cellRects;
        for (const int column : columns) {
            // A cell that is scrolled out or has no rectangle gets null, which keeps cellRects
            // index-aligned with the columns array.
            const QRect visual = view->visualRect(model->index(row, column, parent));
            if (visual.isValid() && viewport.intersects(visual)) {
                const QPoint topLeft = view->viewport()->mapToGlobal(visual.topLeft());
                cellRects.append(QJsonArray{topLeft.x(), topLeft.y(), visual.width(), visual.height()});
            } else {
                cellRects.append(QJsonValue::Null);
            }
        }
        // The row is in view when its first shown cell is.
        if (!cellRects.isEmpty() && cellRects.first().isArray()) {
            out[QStringLiteral("rect")] = cellRects.first();
        }
        out[QStringLiteral("cellRects")] = cellRects;
        // "expanded" is given only for tree rows that have children.
        if (tree && hasChildren) {
            out[QStringLiteral("expanded")] = tree->isExpanded(first.siblingAtColumn(0));
        }
        rows.append(out);
        if (descend) {
            addRows(view, columns, first.siblingAtColumn(0), depth + 1, match, rows);
        }
    }
}

} // namespace

QJsonObject itemViewRows(const QAbstractItemView* view, const QString& match) {
    QJsonObject out;
    const QAbstractItemModel* model = view->model();
    // Without a model the reply is an empty object, with neither columns nor rows.
    if (!model) {
        return out;
    }
    const QList<int> columns = shownColumns(view);
    QJsonArray titles;
    for (const int column : columns) {
        titles.append(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    out[QStringLiteral("columns")] = titles;
    QJsonArray rows;
    addRows(view, columns, view->rootIndex(), 0, match, rows);
    out[QStringLiteral("rows")] = rows;
    return out;
}

} // namespace Tessery::ProbeDescription
