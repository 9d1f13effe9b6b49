/*
 * Keeps the sidebar tree as Row objects, each owning its children and knowing its parent and
 * position, and hands each row out as the internal pointer of a column-0 index. apply() merges a
 * new SidebarNode tree into these rows one level at a time. It removes rows with no matching node,
 * then moves or inserts rows into the wanted order and recurses into kept ones, all inside Qt's
 * begin/end notifications. renumber() must run after every change to a children vector, because
 * index() and parent() read row and parent straight from the rows.
 */
#include "app/views/SidebarTreeModel.h"

#include "app/data/Inflection.h"
#include "app/data/ShotStatusDisplay.h"
#include "ui_kit/arborlin/NestedDisclosureGroupModel.h"
#include "ui_kit/ui_extensions/Symbols.h"

#include <QFont>
#include <functional>

namespace Tessery {

using Arborlin::NestedDisclosureGroupModel;

// A node as the model holds it: the node's own fields (its children vector unused) and
// the rows below it.
struct SidebarTreeModel::Row {
    SidebarNode node;
    // Null only for the root; set when the parent renumbers.
    Row* parent = nullptr;
    // This row's position in its parent's children, kept current by renumber.
    int row = 0;
    std::vector<std::unique_ptr<Row>> children;
};

namespace {

// count is the row's direct children, subgroups included.
QString groupHelp(const SidebarNode& node, int count) {
    return sidebarGroupDisplayTitle(node.title) + QStringLiteral(" (") +
           inflect(QStringLiteral("%lld shots"), count) + QLatin1Char(')');
}

QString shotHelp(const ShotQuery::ShotCount& shot) {
    return shot.shot.name + QStringLiteral(" (") +
           inflect(QStringLiteral("%lld images"), shot.captureFileCount) + QStringLiteral(", ") +
           displayName(shot.shot.status) + QLatin1Char(')');
}

} // namespace

std::unique_ptr<SidebarTreeModel::Row> SidebarTreeModel::makeRow(SidebarNode node) {
    auto row = std::make_unique<Row>();
    // Children are moved out before the node moves in, and the node's own vector is then cleared
    // so the subtree lives only in rows.
    std::vector<SidebarNode> children = std::move(node.children);
    row->node = std::move(node);
    row->node.children.clear();
    for (SidebarNode& child : children) {
        row->children.push_back(makeRow(std::move(child)));
    }
    // Links the new children to this row; the row's own parent and position are set when its
    // caller renumbers.
    renumber(row.get());
    return row;
}

SidebarTreeModel::SidebarTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_root(std::make_unique<Row>()) {}

SidebarTreeModel::~SidebarTreeModel() = default;

void SidebarTreeModel::apply(std::vector<SidebarNode> roots) {
    applyChildren(m_root.get(), roots);
}

void SidebarTreeModel::renumber(Row* parent) {
    for (std::size_t i = 0; i < parent->children.size(); ++i) {
        parent->children[i]->row = int(i);
        parent->children[i]->parent = parent;
    }
}

void SidebarTreeModel::applyChildren(Row* parent, std::vector<SidebarNode>& wanted) {
    auto& rows = parent->children;
    // Taken before any change, since this loop never moves the parent row itself.
    const QModelIndex parentIndex = indexOf(parent);
    const auto isWanted = [&](const Row& row) {
        return std::any_of(wanted.begin(), wanted.end(),
                           [&](const SidebarNode& node) { return node.sameKey(row.node); });
    };
    // Removals, last first so that row numbers stay valid.
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        if (!isWanted(*rows[std::size_t(i)])) {
            beginRemoveRows(parentIndex, i, i);
            rows.erase(rows.begin() + i);
            // Renumbered between begin and end so the rows are consistent by the time views are
            // notified.
            renumber(parent);
            endRemoveRows();
        }
    }
    // Then each wanted node into place: kept rows move, new rows are inserted.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        SidebarNode& node = wanted[i];
        const auto found =
            std::find_if(rows.begin() + std::ptrdiff_t(i), rows.end(),
                         [&](const std::unique_ptr<Row>& row) { return row->node.sameKey(node); });
        if (found == rows.end()) {
            // A new row comes with its whole subtree, so the view opens its groups at once.
            beginInsertRows(parentIndex, int(i), int(i));
            rows.insert(rows.begin() + std::ptrdiff_t(i), makeRow(std::move(node)));
            renumber(parent);
            endInsertRows();
            continue;
        }
        const int from = int(found - rows.begin());
        if (from != int(i)) {
            // from is always past i, so the destination lies above the source; for example rows a
            // b c d with d wanted at 1 move from 3 to before b.
            beginMoveRows(parentIndex, from, from, parentIndex, int(i));
            std::unique_ptr<Row> moved = std::move(rows[std::size_t(from)]);
            rows.erase(rows.begin() + from);
            rows.insert(rows.begin() + std::ptrdiff_t(i), std::move(moved));
            renumber(parent);
            endMoveRows();
        }
        // Indexed again, since the move invalidated found.
        Row& row = *rows[i];
        std::vector<SidebarNode> children = std::move(node.children);
        // Compared before the children are merged, which would otherwise make the child counts
        // equal.
        const bool changed = row.node.shot != node.shot || row.node.parentPath != node.parentPath ||
                             row.children.size() != children.size();
        row.node = std::move(node);
        row.node.children.clear();
        applyChildren(&row, children);
        // Group rows are refreshed on every apply, even when nothing differs.
        if (changed || row.node.isGroup()) {
            const QModelIndex index = indexOf(&row);
            emit dataChanged(index, index);
        }
    }
}

QModelIndex SidebarTreeModel::indexOf(const Row* row) const {
    // The root has no index; it stands for the invalid parent.
    if (!row || row == m_root.get()) {
        return {};
    }
    return createIndex(row->row, 0, const_cast<Row*>(row));
}

SidebarTreeModel::Row* SidebarTreeModel::rowOf(const QModelIndex& index) const {
    // An invalid index means the root, so top-level calls read the root's children.
    return index.isValid() ? static_cast<Row*>(index.internalPointer()) : m_root.get();
}

QModelIndex SidebarTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const Row* parentRow = rowOf(parent);
    // Only column 0 exists, and out-of-range rows give an invalid index.
    if (column != 0 || row < 0 || std::size_t(row) >= parentRow->children.size()) {
        return {};
    }
    return createIndex(row, 0, parentRow->children[std::size_t(row)].get());
}

QModelIndex SidebarTreeModel::parent(const QModelIndex& child) const {
    return child.isValid() ? indexOf(rowOf(child)->parent) : QModelIndex();
}

int SidebarTreeModel::rowCount(const QModelIndex& parent) const {
    return parent.column() > 0 ? 0 : int(rowOf(parent)->children.size());
}

int SidebarTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

const SidebarNode* SidebarTreeModel::node(const QModelIndex& index) const {
    // Points into the row, so it is only good until apply removes that row.
    return index.isValid() ? &rowOf(index)->node : nullptr;
}

Qt::ItemFlags SidebarTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    const Qt::ItemFlags common = Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    // Groups accept drops but cannot be selected or dragged; shots can be all three.
    return rowOf(index)->node.isGroup() ? common : common | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QVariant SidebarTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const Row& row = *rowOf(index);
    const SidebarNode& node = row.node;
    const int count = int(row.children.size());
    switch (role) {
    case NestedDisclosureGroupModel::IsGroupRole:
        return node.isGroup();
    case NestedDisclosureGroupModel::IdRole:
        return node.id();
    case ChildCountRole:
        return count;
    default:
        break;
    }
    if (node.isGroup()) {
        switch (role) {
        case Qt::DisplayRole:
            return sidebarGroupDisplayTitle(node.title);
        case Qt::ToolTipRole:
            return groupHelp(node, count);
        case Qt::DecorationRole:
            return TessUIExtensions::symbolIcon(QStringLiteral("folder"));
        case DropSetListRole:
            return node.id();
        default:
            return {};
        }
    }
    // Non-group rows are shot leaves, which buildSidebarTree builds with a shot value.
    const ShotQuery::ShotCount& shot = *node.shot;
    switch (role) {
    case Qt::DisplayRole:
        return shot.shot.displayName();
    case Qt::ToolTipRole:
        return shotHelp(shot);
    case Qt::DecorationRole:
        return TessUIExtensions::symbolIcon(QStringLiteral("photo.stack"));
    case Qt::FontRole:
        if (shot.shot.dropped()) {
            QFont font;
            font.setStrikeOut(true);
            return font;
        }
        return {};
    case ShotIDRole:
        // Unsaved shots have no id and answer null.
        return shot.shot.id ? QVariant(qint64(*shot.shot.id)) : QVariant();
    case FileCountRole:
        return qint64(shot.captureFileCount);
    case DroppedRole:
        return shot.shot.dropped();
    case DropSetListRole:
        return shot.shot.setList ? QVariant(*shot.shot.setList) : QVariant();
    default:
        return {};
    }
}

QModelIndex SidebarTreeModel::indexOfShot(std::int64_t id) const {
    // Depth-first, returning the first match; std::function lets the lambda call itself.
    const std::function<const Row*(const Row&)> find = [&](const Row& parent) -> const Row* {
        for (const auto& child : parent.children) {
            // Shots without an id never match.
            if (child->node.shot && child->node.shot->shot.id == id) {
                return child.get();
            }
            if (const Row* found = find(*child)) {
                return found;
            }
        }
        return nullptr;
    };
    return indexOf(find(*m_root));
}

QModelIndex SidebarTreeModel::indexOfGroup(const QString& id) const {
    const std::function<const Row*(const Row&)> find = [&](const Row& parent) -> const Row* {
        for (const auto& child : parent.children) {
            if (child->node.isGroup() && child->node.id() == id) {
                return child.get();
            }
            if (const Row* found = find(*child)) {
                return found;
            }
        }
        return nullptr;
    };
    return indexOf(find(*m_root));
}

} // namespace Tessery
