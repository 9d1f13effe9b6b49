/*
 * Exposes a prebuilt tree of DisclosureRow objects as a one-column Qt item model. The constructor
 * takes ownership of the rows, and link() fills in each row's parent pointer and its position
 * among its siblings. index() stores the raw row pointer in every QModelIndex, so parent() and
 * data() read straight from it without searching. Fixed roles are answered from the row's own
 * fields, and every other role goes to the item or group callback. indexOf() finds a node by its
 * id with a depth-first search.
 */
#include "ui_kit/arborlin/NestedDisclosureGroupModel.h"

#include "platform/concurrency/MainThread.h"

#include <QtGlobal>

namespace Arborlin {

namespace {

// Recursively sets each row's back-pointer and its position in its sibling vector. parent() needs
// both fields to rebuild an index. Top-level rows get a null parent.
void link(std::vector<std::unique_ptr<DisclosureRow>>& rows, DisclosureRow* parent) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i]->parent = parent;
        rows[i]->row = int(i);
        link(rows[i]->children, rows[i].get());
    }
}

// Searches depth first, checking a row before its children, and the first match wins. With
// duplicate ids, the earliest row in tree order is returned.
const DisclosureRow* find(const std::vector<std::unique_ptr<DisclosureRow>>& rows, const QString& id) {
    for (const auto& row : rows) {
        if (row->id == id) {
            return row.get();
        }
        if (const DisclosureRow* found = find(row->children, id)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

NestedDisclosureGroupModel::NestedDisclosureGroupModel(std::vector<std::unique_ptr<DisclosureRow>> rows,
                                                       ItemContent content, GroupContent groupContent,
                                                       QObject* parent)
    : QAbstractItemModel(parent)
    , m_rows(std::move(rows))
    , m_content(std::move(content))
    , m_groupContent(std::move(groupContent)) {
    // Must run after the move, because the pointers it stores point into m_rows, which the model
    // owns from here on.
    link(m_rows, nullptr);
}

NestedDisclosureGroupModel::~NestedDisclosureGroupModel() = default;

const std::vector<std::unique_ptr<DisclosureRow>>&
NestedDisclosureGroupModel::childrenOf(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return m_rows;
    }
    // Assumes the index came from this model, whose internal pointer is a DisclosureRow set by
    // index(), parent() or indexOf().
    return static_cast<const DisclosureRow*>(parent.internalPointer())->children;
}

QModelIndex NestedDisclosureGroupModel::index(int row, int column, const QModelIndex& parent) const {
    const auto& rows = childrenOf(parent);
    // Rejects rows out of range and any column but 0, which matches columnCount() returning 1.
    if (row < 0 || std::size_t(row) >= rows.size() || column != 0) {
        return {};
    }
    return createIndex(row, column, rows[std::size_t(row)].get());
}

QModelIndex NestedDisclosureGroupModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) {
        return {};
    }
    const DisclosureRow* parentRow = static_cast<const DisclosureRow*>(child.internalPointer())->parent;
    // The parent's own row field gives its position under the grandparent. A top-level row has a
    // null parent, so its parent is the invalid root index.
    return parentRow ? createIndex(parentRow->row, 0, const_cast<DisclosureRow*>(parentRow)) : QModelIndex();
}

int NestedDisclosureGroupModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children. This query is the only one here that passes a column above 0.
    if (parent.column() > 0) {
        return 0;
    }
    return int(childrenOf(parent).size());
}

int NestedDisclosureGroupModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant NestedDisclosureGroupModel::data(const QModelIndex& index, int role) const {
    // Aborts the process instead of returning a value when this is called off the main thread.
    if (!Platform::isMainThread()) {
        qFatal("NestedDisclosureGroup: rows are built on the main thread only");
    }
    if (!index.isValid()) {
        return {};
    }
    const auto* row = static_cast<const DisclosureRow*>(index.internalPointer());
    switch (role) {
    case IdRole:
        return row->id;
    case IsGroupRole:
        return row->isGroup;
    case ChildCountRole:
        return int(row->children.size());
    case TitleRole:
        return row->title;
    case ItemIndexRole:
        // A group always reports -1, whatever itemIndex is stored in the row.
        return row->isGroup ? -1 : row->itemIndex;
    default:
        break;
    }
    // Roles not handled above, including Qt::DisplayRole, go to the callbacks; an unset callback
    // gives an empty QVariant. For a group, count is its number of direct children.
    if (row->isGroup) {
        return m_groupContent ? m_groupContent(row->title, row->id, int(row->children.size()), role)
                              : QVariant();
    }
    return m_content ? m_content(row->itemIndex, role) : QVariant();
}

QHash<int, QByteArray> NestedDisclosureGroupModel::roleNames() const {
    // Starts from Qt's default role names so that roles such as display keep their names next to
    // the custom ones.
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(IsGroupRole, "isGroup");
    names.insert(ChildCountRole, "childCount");
    names.insert(TitleRole, "title");
    names.insert(ItemIndexRole, "itemIndex");
    return names;
}

QModelIndex NestedDisclosureGroupModel::indexOf(const QString& id) const {
    const DisclosureRow* row = find(m_rows, id);
    return row ? createIndex(row->row, 0, const_cast<DisclosureRow*>(row)) : QModelIndex();
}

} // namespace Arborlin
