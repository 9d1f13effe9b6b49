#pragma once

#include "app/views/SidebarNode.h"

#include <QAbstractItemModel>
#include <memory>
#include <vector>

namespace Tessery {

// The sidebar's shot tree as an item model. Each delivery of the shots is applied as
// row changes keyed by kind and title (removals, moves, insertions, dataChanged), never
// a reset, so the view keeps expansion, selection and scrolling across live changes.
// Group rows answer Arborlin's IsGroupRole and IdRole, so an ExpandedStateBinding can
// keep their expanded state.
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

    // Makes the model show `roots`, changing only the rows that differ.
    void apply(std::vector<SidebarNode> roots);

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

private:
    struct Row;

    QModelIndex indexOf(const Row* row) const;
    Row* rowOf(const QModelIndex& index) const;
    void applyChildren(Row* parent, std::vector<SidebarNode>& wanted);
    static void renumber(Row* parent);
    static std::unique_ptr<Row> makeRow(SidebarNode node);

    std::unique_ptr<Row> m_root;
};

} // namespace Tessery
