#pragma once

#include "ui_kit/arborlin/NestedDisclosureGroupModel.h"
#include "ui_kit/arborlin/Node.h"
#include "ui_kit/arborlin/NodeData.h"

#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Arborlin {

// An outline of items grouped by their slash-separated paths, for a QTreeView:
// item rows show `content` of their item, group rows `groupContent` of the group's
// title, id and number of direct children. Siblings are in the localized standard
// order ("Shot 2" before "Shot 10").
template <typename Item>
class NestedDisclosureGroup {
public:
    // Content for a role of the row (Qt::DisplayRole, Qt::DecorationRole, ...).
    using Content = std::function<QVariant(const Item& item, int role)>;
    using GroupContent =
        std::function<QVariant(const QString& title, const QString& id, int count, int role)>;
    using TitleOf = std::function<QString(const Item&)>;
    using PathOf = std::function<std::optional<QString>(const Item&)>;

    NestedDisclosureGroup(const std::vector<Item>& items, const TitleOf& title, const PathOf& path,
                          Content content, GroupContent groupContent)
        : m_nodes(buildTree(items, title, path))
        , m_content(std::move(content))
        , m_groupContent(std::move(groupContent)) {}

    NestedDisclosureGroup(const std::vector<Item>& items, Content content,
                          GroupContent groupContent) requires NodeData<Item>
        : NestedDisclosureGroup(
              items, [](const Item& item) { return QString(item.title()); },
              [](const Item& item) { return std::optional<QString>(item.path()); }, std::move(content),
              std::move(groupContent)) {}

    // The top-level nodes of the tree.
    const std::vector<Node<Item>>& nodes() const { return m_nodes; }

    // A new model over the tree; the group must outlive it.
    std::unique_ptr<NestedDisclosureGroupModel> makeModel(QObject* parent = nullptr) const {
        m_items.clear();
        std::vector<std::unique_ptr<DisclosureRow>> rows = rowsOf(m_nodes);
        return std::make_unique<NestedDisclosureGroupModel>(
            std::move(rows),
            [this](int index, int role) {
                return m_content ? m_content(*m_items.at(std::size_t(index)), role) : QVariant();
            },
            m_groupContent, parent);
    }

    // The item of an item row of a model made by this group, or nullptr.
    const Item* item(const QModelIndex& index) const {
        const int itemIndex = index.data(NestedDisclosureGroupModel::ItemIndexRole).toInt();
        return itemIndex >= 0 && std::size_t(itemIndex) < m_items.size() ? m_items[std::size_t(itemIndex)]
                                                                         : nullptr;
    }

private:
    std::vector<std::unique_ptr<DisclosureRow>> rowsOf(const std::vector<Node<Item>>& nodes) const {
        std::vector<std::unique_ptr<DisclosureRow>> rows;
        for (const Node<Item>& node : nodes) {
            auto row = std::make_unique<DisclosureRow>();
            row->title = node.title;
            row->id = node.id();
            row->isGroup = node.children.has_value();
            if (node.children) {
                row->children = rowsOf(*node.children);
            } else if (node.value) {
                row->itemIndex = int(m_items.size());
                m_items.push_back(&*node.value);
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    std::vector<Node<Item>> m_nodes;
    Content m_content;
    GroupContent m_groupContent;
    mutable std::vector<const Item*> m_items;
};

} // namespace Arborlin
