#include "ui_kit/arborlin/ExpandedStateBinding.h"

#include "ui_kit/arborlin/NestedDisclosureGroupModel.h"

#include <QTreeView>

namespace Arborlin {

ExpandedStateBinding::ExpandedStateBinding(QTreeView* view, NodeStateManager* manager)
    : QObject(view)
    , m_view(view)
    , m_manager(manager) {
    connect(view, &QTreeView::expanded, this, [this](const QModelIndex& index) { store(index, true); });
    connect(view, &QTreeView::collapsed, this, [this](const QModelIndex& index) { store(index, false); });
    connect(manager, &NodeStateManager::statesChanged, this, &ExpandedStateBinding::apply);
    if (view->model()) {
        connect(view->model(), &QAbstractItemModel::modelReset, this, &ExpandedStateBinding::apply);
    }
    apply();
}

void ExpandedStateBinding::store(const QModelIndex& index, bool expanded) {
    if (m_applying || !m_manager) {
        return;
    }
    const QString id = index.data(NestedDisclosureGroupModel::IdRole).toString();
    if (m_manager->value(id) != expanded) {
        m_manager->setValue(id, expanded);
    }
}

void ExpandedStateBinding::apply() {
    if (!m_view || !m_manager || !m_view->model()) {
        return;
    }
    m_applying = true;
    QAbstractItemModel* model = m_view->model();
    const std::function<void(const QModelIndex&)> visit = [&](const QModelIndex& parent) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (index.data(NestedDisclosureGroupModel::IsGroupRole).toBool()) {
                m_view->setExpanded(
                    index, m_manager->value(index.data(NestedDisclosureGroupModel::IdRole).toString()));
                visit(index);
            }
        }
    };
    visit(QModelIndex());
    m_applying = false;
}

} // namespace Arborlin
