/*
 * Mirrors the sidebar's delivered SidebarNode trees as a tree of Row objects for a one-column
 * QAbstractItemModel. Each delivery is diffed against the rows level by level and turned into
 * remove, move, insert and dataChanged signals, so views keep expansion and selection on rows that
 * survive. A delivery that lists its changed node paths and follows the shown version is applied
 * in place. Any other delivery goes through budgeted passes: each pass inserts at most
 * m_rowsPerPass new rows, and a zero-delay timer continues the work on later event loop turns.
 * m_shotRows maps shot ids to their rows for indexOfShot.
 */
#include "app/views/sidebar/SidebarTreeModel.h"

#include "app/data/formatting/Inflection.h"
#include "app/data/formatting/ShotStatusDisplay.h"
#include "ui_kit/arborlin/NestedDisclosureGroupModel.h"
#include "ui_kit/ui_extensions/Symbols.h"

#include <QFont>
#include <QHash>
#include <QScopedValueRollback>
#include <QTimer>
#include <functional>
#include <optional>
#include <unordered_set>

namespace Tessery {

using Arborlin::NestedDisclosureGroupModel;

// A node as the model holds it: the node's own fields (its children vector unused) and
// the rows below it.
struct SidebarTreeModel::Row {
    // Only kind, title, parentPath and shot are copied in; the subtree lives in `children` below.
    SidebarNode node;
    // `parent` and `row` are kept current by renumber after every structural edit; indexOf and
    // parent() read them.
    Row* parent = nullptr;
    int row = 0;
    std::vector<std::unique_ptr<Row>> children;
};

namespace {

// `count` is the number of direct child rows, as data() passes it.
QString groupHelp(const SidebarNode& node, int count) {
    return sidebarGroupDisplayTitle(node.title) + QStringLiteral(" (") +
           inflect(QStringLiteral("%lld shots"), count) + QLatin1Char(')');
}

QString shotHelp(const ShotQuery::ShotCount& shot) {
    return shot.shot.name + QStringLiteral(" (") +
           inflect(QStringLiteral("%lld images"), shot.captureFileCount) + QStringLiteral(", ") +
           displayName(shot.shot.status) + QLatin1Char(')');
}

// Only shot rows whose shot has an id get a key; groups and shots without an id yield nullopt and
// are keyed by title.
std::optional<std::int64_t> shotID(const SidebarNode& node) {
    return !node.isGroup() && node.shot ? node.shot->id() : std::nullopt;
}

// The keys of one level: shots by row id, groups and shots without an id by title.
class LevelKeys {
public:
    // Only the id hash is reserved, sized for the level's rows.
    explicit LevelKeys(std::size_t size) { m_shots.reserve(qsizetype(size)); }

    // Records `node` at `index` unless an earlier node has its key.
    void insert(const SidebarNode& node, std::size_t index) {
        // The first node with a key keeps it, so a later duplicate stays unmatched and is removed
        // or reinserted rather than kept.
        if (const auto id = shotID(node)) {
            if (!m_shots.contains(*id)) {
                m_shots.insert(*id, index);
            }
        } else if (QHash<QString, std::size_t>& byTitle = titles(node); !byTitle.contains(node.title)) {
            byTitle.insert(node.title, index);
        }
    }

    std::optional<std::size_t> find(const SidebarNode& node) const {
        if (const auto id = shotID(node)) {
            const auto found = m_shots.constFind(*id);
            return found == m_shots.constEnd() ? std::nullopt : std::optional(*found);
        }
        // Groups and unsaved shots use separate title hashes, so a group and a shot with the same
        // title never stand for each other.
        const QHash<QString, std::size_t>& byTitle = node.isGroup() ? m_groups : m_unsavedShots;
        const auto found = byTitle.constFind(node.title);
        return found == byTitle.constEnd() ? std::nullopt : std::optional(*found);
    }

private:
    QHash<QString, std::size_t>& titles(const SidebarNode& node) {
        return node.isGroup() ? m_groups : m_unsavedShots;
    }

    QHash<std::int64_t, std::size_t> m_shots;
    QHash<QString, std::size_t> m_groups;
    QHash<QString, std::size_t> m_unsavedShots;
};

// Counts the node and every descendant, e.g. a group holding two childless shots gives 3;
// insertions charge this against the pass budget.
qsizetype subtreeSize(const SidebarNode& node) {
    qsizetype size = 1;
    for (const SidebarNode& child : node.children) {
        size += subtreeSize(child);
    }
    return size;
}

// Which of `values` (distinct) form a longest increasing subsequence.
std::vector<bool> longestIncreasingRun(const std::vector<std::size_t>& values) {
    // Patience method in O(n log n): tails[L] holds the index ending the increasing run of length
    // L+1 with the smallest last value, and previous links each index to the one before it. For
    // [2,0,1,3], tails ends as indices 1,2,3 and the run marked is 0,1,3, leaving 2 out.
    std::vector<std::size_t> tails; // per length, the index of the smallest last value
    std::vector<std::size_t> previous(values.size(), SIZE_MAX);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto at =
            std::lower_bound(tails.begin(), tails.end(), values[i],
                             [&](std::size_t tail, std::size_t value) { return values[tail] < value; });
        if (at != tails.begin()) {
            previous[i] = *(at - 1);
        }
        if (at == tails.end()) {
            tails.push_back(i);
        } else {
            *at = i;
        }
    }
    std::vector<bool> inRun(values.size(), false);
    // Walks back from the end of the longest run; SIZE_MAX marks the run's first element.
    for (std::size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = previous[i]) {
        inRun[i] = true;
    }
    return inRun;
}

} // namespace

// Builds the row subtree recursively; renumber then sets each child's row number and parent
// pointer, which the loop itself does not set.
std::unique_ptr<SidebarTreeModel::Row> SidebarTreeModel::makeRow(const SidebarNode& node) {
    auto row = std::make_unique<Row>();
    row->node.kind = node.kind;
    row->node.title = node.title;
    row->node.parentPath = node.parentPath;
    row->node.shot = node.shot;
    row->children.reserve(node.children.size());
    for (const SidebarNode& child : node.children) {
        row->children.push_back(makeRow(child));
    }
    renumber(row.get());
    return row;
}

SidebarTreeModel::SidebarTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_root(std::make_unique<Row>()) {}

SidebarTreeModel::~SidebarTreeModel() = default;

void SidebarTreeModel::apply(std::vector<SidebarNode> roots) {
    apply(std::make_shared<const std::vector<SidebarNode>>(std::move(roots)));
}

void SidebarTreeModel::apply(std::shared_ptr<const std::vector<SidebarNode>> roots) {
    apply(std::move(roots), SidebarTreeEdit{});
}

void SidebarTreeModel::apply(std::shared_ptr<const std::vector<SidebarNode>> roots,
                             const SidebarTreeEdit& edit) {
    // The in-place path needs no pass in progress, a changed-paths list, and a starting version
    // equal to the shown one; version 0 never qualifies. If applyChangedNodes refuses, the
    // delivery falls through to a full pass.
    if (!m_pending && edit.changed && edit.from != 0 && edit.from == m_shownVersion &&
        applyChangedNodes(*roots, *edit.changed)) {
        m_shownVersion = edit.version;
        emit applied();
        return;
    }
    // Until the full pass completes, no version counts as shown, so edits based on an older tree
    // cannot take the in-place path.
    m_shownVersion = 0;
    m_pendingVersion = edit.version;
    m_pending = std::move(roots);
    applyPass();
}

// Updates title, parentPath and shot of existing rows without changing structure; returns false,
// having touched nothing, when any path fails to reach a matching row.
bool SidebarTreeModel::applyChangedNodes(const std::vector<SidebarNode>& roots,
                                         const std::vector<SidebarNodePath>& changed) {
    // Each node's row, found by its place; all of them first, so a place the rows do not
    // have changes nothing.
    std::vector<std::pair<Row*, const SidebarNode*>> targets;
    targets.reserve(changed.size());
    for (const SidebarNodePath& path : changed) {
        Row* row = m_root.get();
        const std::vector<SidebarNode>* level = &roots;
        const SidebarNode* node = nullptr;
        for (const std::size_t place : path) {
            // A place beyond either the rows or the delivered nodes means the two trees differ in
            // shape.
            if (place >= row->children.size() || place >= level->size()) {
                return false;
            }
            row = row->children[place].get();
            node = &(*level)[place];
            level = &node->children;
        }
        // An empty path (node still null) or a row that is no longer the same row refuses the
        // whole edit.
        if (!node || !row->node.sameRow(*node)) {
            return false;
        }
        targets.emplace_back(row, node);
    }
    // m_applying stays true for the edits below and is restored on return.
    const QScopedValueRollback applying(m_applying, true);
    // Told to the view in runs of adjacent rows under one parent, as the places come
    // depth first.
    const Row* runParent = nullptr;
    int runFirst = -1;
    int runLast = -1;
    const auto flush = [&] {
        if (runParent) {
            const QModelIndex parentIndex = indexOf(runParent);
            emit dataChanged(index(runFirst, 0, parentIndex), index(runLast, 0, parentIndex));
        }
        runParent = nullptr;
    };
    for (const auto& [row, node] : targets) {
        row->node.title = node->title;
        row->node.parentPath = node->parentPath;
        row->node.shot = node->shot;
        // A new run starts when the parent changes or the row is not directly after the previous
        // one, e.g. rows 2,3,5 give runs 2–3 and 5.
        if (runParent != row->parent || row->row != runLast + 1) {
            flush();
            runParent = row->parent;
            runFirst = row->row;
        }
        runLast = row->row;
    }
    flush();
    return true;
}

// Runs one budgeted pass over the pending tree; with no pending tree it does nothing, so a pass
// left over from the timer is harmless.
void SidebarTreeModel::applyPass() {
    if (!m_pending) {
        return;
    }
    // Held here: a delivery that arrives during the pass replaces m_pending.
    const std::shared_ptr<const std::vector<SidebarNode>> wanted = m_pending;
    // Counted in rows, including descendants; applyChildren lowers it as it inserts.
    qsizetype budget = m_rowsPerPass;
    bool complete = false;
    {
        const QScopedValueRollback applying(m_applying, true);
        complete = applyChildren(m_root.get(), *wanted, budget);
    }
    // The version is marked shown only if this pass finished the very tree it started with.
    if (complete && m_pending == wanted) {
        m_pending.reset();
        m_shownVersion = m_pendingVersion;
    } else if (!complete && !m_passScheduled) {
        m_passScheduled = true;
        // At most one continuation is scheduled at a time; it applies whatever m_pending holds
        // then.
        QTimer::singleShot(0, this, [this] {
            m_passScheduled = false;
            applyPass();
        });
    }
    // Emitted after every pass, complete or not, and after in-place edits.
    emit applied();
}

void SidebarTreeModel::indexShots(Row& row) {
    if (row.node.shot && row.node.shot->id()) {
        // QHash::insert replaces an existing key, so with duplicate ids the row indexed last is
        // the one found.
        m_shotRows.insert(*row.node.shot->id(), &row);
    }
    for (const auto& child : row.children) {
        indexShots(*child);
    }
}

void SidebarTreeModel::forgetShots(const Row& row) {
    if (row.node.shot && row.node.shot->id()) {
        const auto found = m_shotRows.constFind(*row.node.shot->id());
        // Erases only when the entry points at this row, so removing one duplicate does not drop
        // the entry of another row with the same id.
        if (found != m_shotRows.constEnd() && *found == &row) {
            m_shotRows.erase(found);
        }
    }
    for (const auto& child : row.children) {
        forgetShots(*child);
    }
}

void SidebarTreeModel::renumber(Row* parent, std::size_t from, std::size_t to) {
    // The end is clamped to the child count, so callers may pass a large `to` to mean "through the
    // end".
    to = std::min(to, parent->children.size());
    for (std::size_t i = from; i < to; ++i) {
        parent->children[i]->row = int(i);
        parent->children[i]->parent = parent;
    }
}

// Makes one level match `wanted` in four steps: removals, moves, insertions and field updates with
// recursion into children. Only insertions use the budget, so removals, moves and updates always
// reach the whole tree. Returns false when some insertion here or below was deferred.
bool SidebarTreeModel::applyChildren(Row* parent, const std::vector<SidebarNode>& wanted, qsizetype& budget) {
    auto& rows = parent->children;
    const QModelIndex parentIndex = indexOf(parent);
    constexpr std::size_t none = SIZE_MAX;

    // Which kept row stands for each wanted node, and which node each row stands for. The
    // rows that already stand in the delivered order at the start and the end pair up by
    // position (a changed count, a shot added or removed, or each pass of a long delivery
    // after the first leaves most of the level there); only the rows between are hashed.
    std::vector<Row*> keptFor(wanted.size(), nullptr);
    std::vector<std::size_t> targetOf(rows.size(), none);
    std::size_t head = 0;
    // Matching prefix, paired by position without hashing.
    while (head < rows.size() && head < wanted.size() && rows[head]->node.sameRow(wanted[head])) {
        keptFor[head] = rows[head].get();
        targetOf[head] = head;
        ++head;
    }
    std::size_t tail = 0;
    // head never exceeds either size, so these subtractions cannot underflow; the suffix stops
    // before overlapping the prefix.
    while (tail < rows.size() - head && tail < wanted.size() - head &&
           rows[rows.size() - 1 - tail]->node.sameRow(wanted[wanted.size() - 1 - tail])) {
        keptFor[wanted.size() - 1 - tail] = rows[rows.size() - 1 - tail].get();
        targetOf[rows.size() - 1 - tail] = wanted.size() - 1 - tail;
        ++tail;
    }
    const std::size_t rowsEnd = rows.size() - tail;
    const std::size_t wantedEnd = wanted.size() - tail;
    // The middle is hashed only when both sides have unmatched entries left.
    if (head < rowsEnd && head < wantedEnd) {
        LevelKeys rowKeys(rowsEnd - head);
        for (std::size_t k = head; k < rowsEnd; ++k) {
            rowKeys.insert(rows[k]->node, k);
        }
        for (std::size_t i = head; i < wantedEnd; ++i) {
            const std::optional<std::size_t> k = rowKeys.find(wanted[i]);
            // A row already claimed is not given to a second node with the same key; that node
            // becomes a new row.
            if (k && targetOf[*k] == none) {
                keptFor[i] = rows[*k].get();
                targetOf[*k] = i;
            }
        }
    }

    // Removals, each run of adjacent rows at once, last first so row numbers stay valid.
    for (std::size_t end = rows.size(); end > 0;) {
        // Scans from the end so the row numbers of earlier removal runs stay valid.
        if (targetOf[end - 1] != none) {
            --end;
            continue;
        }
        std::size_t first = end - 1;
        while (first > 0 && targetOf[first - 1] == none) {
            --first;
        }
        // A whole run of unmatched rows is removed in one signal pair; their shot ids leave
        // m_shotRows before the rows are destroyed.
        beginRemoveRows(parentIndex, int(first), int(end - 1));
        for (std::size_t k = first; k < end; ++k) {
            forgetShots(*rows[k]);
        }
        rows.erase(rows.begin() + std::ptrdiff_t(first), rows.begin() + std::ptrdiff_t(end));
        renumber(parent, first);
        endRemoveRows();
        end = first;
    }

    // Moves: the longest run of kept rows already in order stays, every other kept row
    // moves to just after the kept row that precedes it in the delivery. The rows paired
    // by position are in order and precede (or follow) every other target, so the run is
    // they and the longest run among the rows between.
    std::vector<std::size_t> keptTargets;
    // Targets are read in the original row order; after removals the kept rows sit at positions
    // 0.. in that same order.
    for (std::size_t k = head; k < rowsEnd; ++k) {
        if (targetOf[k] != none) {
            keptTargets.push_back(targetOf[k]);
        }
    }
    const std::vector<bool> middleStaying = longestIncreasingRun(keptTargets);
    // `staying` is indexed by positions after removals: the prefix, the middle's result and the
    // suffix together cover every remaining row.
    std::vector<bool> staying(head, true);
    staying.reserve(rows.size());
    staying.insert(staying.end(), middleStaying.begin(), middleStaying.end());
    staying.resize(staying.size() + tail, true);
    // With every row staying, the move pass is skipped.
    if (std::find(staying.begin(), staying.end(), false) != staying.end()) {
        std::unordered_set<const Row*> moving;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            if (!staying[k]) {
                moving.insert(rows[k].get());
            }
        }
        const Row* previous = nullptr;
        for (Row* row : keptFor) {
            if (!row) {
                continue;
            }
            if (moving.contains(row)) {
                const int from = row->row;
                // Example: rows A,B,C,D, delivered A,C,B,D. B is the moving row, from 1; C
                // precedes it, so to is 3. The move signal takes 3 as the row before which B goes
                // in pre-move numbering.
                const int to = previous ? previous->row + 1 : 0; // the row it goes before
                if (to != from) {
                    beginMoveRows(parentIndex, from, from, parentIndex, to);
                    std::unique_ptr<Row> moved = std::move(rows[std::size_t(from)]);
                    rows.erase(rows.begin() + from);
                    // Erasing first shifts a downward target by one: from 1 and to 3 give at 2,
                    // producing A,C,B,D.
                    const int at = from < to ? to - 1 : to;
                    rows.insert(rows.begin() + at, std::move(moved));
                    renumber(parent, std::size_t(std::min(from, at)), std::size_t(std::max(from, at)) + 1);
                    endMoveRows();
                }
            }
            previous = row;
        }
    }

    // Insertions: each run of new nodes between kept rows at once, while the budget lasts.
    bool complete = true;
    std::size_t position = 0;
    // `position` counts rows already in final order: kept rows and inserted runs. Deferred nodes
    // take no position.
    for (std::size_t i = 0; i < wanted.size();) {
        if (keptFor[i]) {
            ++position;
            ++i;
            continue;
        }
        std::vector<std::unique_ptr<Row>> run;
        for (; i < wanted.size() && !keptFor[i]; ++i) {
            // Once the budget is spent, the remaining new nodes of this run are skipped and left
            // for a later pass.
            if (budget <= 0) {
                complete = false;
                continue;
            }
            // The budget may go negative: a subtree larger than what is left is still inserted
            // whole.
            budget -= subtreeSize(wanted[i]);
            run.push_back(makeRow(wanted[i]));
        }
        if (run.empty()) {
            continue;
        }
        // Shots are indexed inside begin/endInsertRows, before views can query the new rows.
        beginInsertRows(parentIndex, int(position), int(position + run.size() - 1));
        for (const auto& row : run) {
            indexShots(*row);
        }
        rows.insert(rows.begin() + std::ptrdiff_t(position), std::make_move_iterator(run.begin()),
                    std::make_move_iterator(run.end()));
        renumber(parent, position);
        endInsertRows();
        position += run.size();
    }

    // The kept rows take their node's fields and children; changed rows (and groups, whose
    // help counts their children) are told to the view in runs of adjacent rows.
    int changedFirst = -1;
    int changedLast = -1;
    const auto flush = [&] {
        if (changedFirst >= 0) {
            emit dataChanged(index(changedFirst, 0, parentIndex), index(changedLast, 0, parentIndex));
        }
        changedFirst = changedLast = -1;
    };
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        Row* row = keptFor[i];
        if (!row) {
            continue;
        }
        const SidebarNode& node = wanted[i];
        // A differing child count also counts as changed, since a group's tooltip and
        // ChildCountRole show it.
        const bool changed = row->node.fieldsDiffer(node) || row->children.size() != node.children.size();
        if (changed) {
            row->node.title = node.title;
            row->node.parentPath = node.parentPath;
            row->node.shot = node.shot;
        }
        if (!node.children.empty() || !row->children.empty()) {
            // Children are reconciled even with the budget spent; only their insertions wait.
            complete = applyChildren(row, node.children, budget) && complete;
        }
        // Groups are always reported, since their tooltip counts children that may have changed
        // below.
        if (changed || row->node.isGroup()) {
            if (changedFirst >= 0 && row->row == changedLast + 1) {
                changedLast = row->row;
            } else {
                flush();
                changedFirst = changedLast = row->row;
            }
        }
    }
    flush();
    return complete;
}

// Root and null both map to the invalid index, the parent of top-level rows.
QModelIndex SidebarTreeModel::indexOf(const Row* row) const {
    if (!row || row == m_root.get()) {
        return {};
    }
    return createIndex(row->row, 0, const_cast<Row*>(row));
}

// Invalid indexes stand for the invisible root, so rowCount and index work at the top level.
SidebarTreeModel::Row* SidebarTreeModel::rowOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Row*>(index.internalPointer()) : m_root.get();
}

QModelIndex SidebarTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const Row* parentRow = rowOf(parent);
    // Only column 0 exists; out-of-range rows give an invalid index.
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
    return index.isValid() ? &rowOf(index)->node : nullptr;
}

Qt::ItemFlags SidebarTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    const Qt::ItemFlags common = Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    // Groups accept drops but cannot be selected or dragged; shot rows can be selected, dragged
    // and dropped onto.
    return rowOf(index)->node.isGroup() ? common : common | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QVariant SidebarTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const Row& row = *rowOf(index);
    const SidebarNode& node = row.node;
    // Direct children only, not the whole subtree.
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
    // Any non-group row is read as a shot row, through its shot.
    const ShotQuery::ShotCount& shot = *node.shot;
    switch (role) {
    case Qt::DisplayRole:
        return shot.shot.displayName();
    case Qt::ToolTipRole:
        return shotHelp(shot);
    case Qt::DecorationRole:
        return TessUIExtensions::symbolIcon(QStringLiteral("photo.stack"));
    // Dropped shots are drawn struck out; other shots use the view's font.
    case Qt::FontRole:
        if (shot.shot.dropped()) {
            QFont font;
            font.setStrikeOut(true);
            return font;
        }
        return {};
    case ShotIDRole:
        return shot.shot.id ? QVariant(qint64(*shot.shot.id)) : QVariant();
    case FileCountRole:
        return qint64(shot.captureFileCount);
    case DroppedRole:
        return shot.shot.dropped();
    // For a group the drop target is the group's own id; for a shot it is the shot's set list, if
    // any.
    case DropSetListRole:
        return shot.shot.setList ? QVariant(*shot.shot.setList) : QVariant();
    default:
        return {};
    }
}

// Constant-time lookup through m_shotRows, kept in step by indexShots and forgetShots.
QModelIndex SidebarTreeModel::indexOfShot(std::int64_t id) const {
    const auto found = m_shotRows.constFind(id);
    return found == m_shotRows.constEnd() ? QModelIndex() : indexOf(*found);
}

QModelIndex SidebarTreeModel::indexOfGroup(const QString& id) const {
    // Depth-first search in row order: the first matching group wins; no match gives the invalid
    // index.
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
