#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace Arborlin {

// One row of an outline: a group with its header or an item with its index in the
// owner's list of items.
struct DisclosureRow {
    QString title;
    QString id;
    bool isGroup = false;
    int itemIndex = -1;
    std::vector<std::unique_ptr<DisclosureRow>> children;
    DisclosureRow* parent = nullptr;
    int row = 0;
};

// The tree model behind NestedDisclosureGroup: rows in the order of the tree, item
// rows showing the item content, group rows the group content. Built once; a new
// list of items makes a new model.
class NestedDisclosureGroupModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1, // the node's id ("/A/B"), for expanded state
        IsGroupRole,
        ChildCountRole, // number of direct children of a group
        TitleRole,
        ItemIndexRole, // the item's index in the owner's list, -1 for a group
    };

    using ItemContent = std::function<QVariant(int itemIndex, int role)>;
    using GroupContent =
        std::function<QVariant(const QString& title, const QString& id, int count, int role)>;

    NestedDisclosureGroupModel(std::vector<std::unique_ptr<DisclosureRow>> rows, ItemContent content,
                               GroupContent groupContent, QObject* parent = nullptr);
    ~NestedDisclosureGroupModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The index of the node with `id`, or an invalid index.
    QModelIndex indexOf(const QString& id) const;

private:
    const std::vector<std::unique_ptr<DisclosureRow>>& childrenOf(const QModelIndex& parent) const;

    std::vector<std::unique_ptr<DisclosureRow>> m_rows;
    ItemContent m_content;
    GroupContent m_groupContent;
};

} // namespace Arborlin
