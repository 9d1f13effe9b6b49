#pragma once

#include "app/views/sidebar/SidebarNode.h"

#include <QAbstractItemModel>
#include <QHash>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Tessery {

// The sidebar's shot tree as an item model. Each delivery of the shots is applied as
// row changes keyed by kind and title (removals, moves, insertions, dataChanged), never
// a reset, so the view keeps expansion, selection and scrolling across live changes.
// Group rows answer Arborlin's IsGroupRole and IdRole, so an ExpandedStateBinding can
// keep their expanded state.
//
// A delivery costs time linear in the rows: rows already in the delivered order at the
// start and end of a level pair up by position, the keys of the rows between are hashed,
// kept rows move only where their order changed, and new rows go in as runs. A delivery that brings
// many new rows is applied in passes of a bounded number of new rows each, one pass per
// turn of the event loop, so the window stays responsive while a long list arrives; every
// pass leaves a tree that is the previous one with more of the delivered rows. A tree
// whose builder found only some nodes' fields changed since the tree the model shows
// costs those rows alone.
// A tree numbered by the one who built it, with how it differs from the tree built
// before it when only nodes' fields changed.
struct SidebarTreeEdit {
    // The number of this tree and of the one before it (0: none).
    std::uint64_t version = 0;
    std::uint64_t from = 0;
    // The nodes whose fields changed; nullopt when rows came, went or moved.
    std::optional<std::vector<SidebarNodePath>> changed;
};

class SidebarTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Role {
        ShotIDRole = Qt::UserRole + 100, // qint64, shot rows only
        FileCountRole,                   // the shot's capture files (badge), shot rows only
        DroppedRole,                     // the shot carries the dropped flag
        DropSetListRole,                 // the set list a drop onto the row stores (null: none)
        ChildCountRole,                  // direct children of a group
    };

    explicit SidebarTreeModel(QObject* parent = nullptr);
    ~SidebarTreeModel() override;

    // Makes the model show `roots`, changing only the rows that differ. The first pass
    // runs at once; a later delivery replaces one still being applied.
    void apply(std::vector<SidebarNode> roots);
    // The same for a tree the caller shares; the model lets go of it once applied.
    void apply(std::shared_ptr<const std::vector<SidebarNode>> roots);
    // The same for a numbered tree: when the model shows the tree `edit` starts from,
    // whole, only the changed nodes' rows are touched (a changed count costs nothing
    // per row of a long list); otherwise as above.
    void apply(std::shared_ptr<const std::vector<SidebarNode>> roots, const SidebarTreeEdit& edit);
    // Whether part of the latest delivery is still to be applied.
    bool isPending() const { return m_pending != nullptr; }
    // Whether a pass is changing the rows now (the view's current row may move with them).
    bool isApplying() const { return m_applying; }
    // The most new rows one pass adds (default 4,000).
    void setRowsPerPass(int rows) { m_rowsPerPass = std::max(rows, 1); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The row of the shot with `id`, or an invalid index.
    QModelIndex indexOfShot(std::int64_t id) const;
    // The group row with the id ("/A/B"), or an invalid index.
    QModelIndex indexOfGroup(const QString& id) const;
    const SidebarNode* node(const QModelIndex& index) const;

signals:
    // After each pass of a delivery.
    void applied();

private:
    struct Row;

    QModelIndex indexOf(const Row* row) const;
    Row* rowOf(const QModelIndex& index) const;
    void applyPass();
    // Takes the fields of the nodes at `changed` into their rows; false (nothing done)
    // when a place is not in the rows.
    bool applyChangedNodes(const std::vector<SidebarNode>& roots,
                           const std::vector<SidebarNodePath>& changed);
    // Brings `parent`'s rows to `wanted`, adding new rows while `budget` lasts; false when
    // some new row had to wait for a later pass.
    bool applyChildren(Row* parent, const std::vector<SidebarNode>& wanted, qsizetype& budget);
    static void renumber(Row* parent, std::size_t from = 0, std::size_t to = SIZE_MAX);
    static std::unique_ptr<Row> makeRow(const SidebarNode& node);
    // Adds or drops the shot rows of `row`'s subtree in m_shotRows.
    void indexShots(Row& row);
    void forgetShots(const Row& row);

    std::unique_ptr<Row> m_root;
    // The row of each shot with an id, so a shot is found without a walk of the tree.
    QHash<std::int64_t, Row*> m_shotRows;
    std::shared_ptr<const std::vector<SidebarNode>> m_pending;
    // The number of the pending tree, and of the tree shown whole (0: unnumbered).
    std::uint64_t m_pendingVersion = 0;
    std::uint64_t m_shownVersion = 0;
    int m_rowsPerPass = 4000;
    bool m_passScheduled = false;
    bool m_applying = false;
};

} // namespace Tessery
