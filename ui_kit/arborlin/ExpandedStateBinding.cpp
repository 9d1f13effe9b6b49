/*
 * Keeps QTreeView expansion and a NodeStateManager in step in both directions. The view's expanded
 * and collapsed signals reach store, which writes the manager. Manager changes, model resets and
 * row insertions lead to applyBelow, which sets the view from stored values. followModel tracks
 * whichever model the view holds and moves the reset and insert connections to it. m_applying
 * stops expansions made while applying from being written back.
 */
#include "ui_kit/arborlin/ExpandedStateBinding.h"

#include "ui_kit/arborlin/NestedDisclosureGroupModel.h"

#include <QTreeView>
#include <functional>

namespace Arborlin {

namespace {

bool isGroup(const QModelIndex& index) {
    return index.data(NestedDisclosureGroupModel::IsGroupRole).toBool();
}

QString idOf(const QModelIndex& index) {
    return index.data(NestedDisclosureGroupModel::IdRole).toString();
}

// Calls `visit` for every group among rows `first`..`last` of `parent` and below them.
void forEachGroup(const QAbstractItemModel& model, const QModelIndex& parent, int first, int last,
                  const std::function<void(const QModelIndex&)>& visit) {
    // Descends only into groups, so children of item rows are never visited. A childless group
    // gives last = -1, and the loop then does nothing.
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (isGroup(index)) {
            visit(index);
            forEachGroup(model, index, 0, model.rowCount(index) - 1, visit);
        }
    }
}

} // namespace

ExpandedStateBinding::ExpandedStateBinding(QTreeView* view, NodeStateManager* manager)
    : QObject(view)
    , m_view(view)
    , m_manager(manager) {
    connect(view, &QTreeView::expanded, this, [this](const QModelIndex& index) { store(index, true); });
    connect(view, &QTreeView::collapsed, this, [this](const QModelIndex& index) { store(index, false); });
    connect(manager, &NodeStateManager::statesChanged, this, &ExpandedStateBinding::apply);
    // Applying at construction sets the view to the stored states and, through followModel,
    // connects to the view's current model.
    apply();
}

void ExpandedStateBinding::followModel() {
    QAbstractItemModel* model = m_view ? m_view->model() : nullptr;
    // The same model already has its connections; returning early keeps them from being made
    // twice.
    if (model == m_model) {
        return;
    }
    // Old connections are dropped first, so a replaced model no longer triggers apply.
    disconnect(m_resetConnection);
    disconnect(m_insertConnection);
    m_model = model;
    if (!model) {
        return;
    }
    m_resetConnection = connect(model, &QAbstractItemModel::modelReset, this, &ExpandedStateBinding::apply);
    // New groups take their stored state; rows the model keeps keep theirs in the view.
    m_insertConnection =
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent, int first, int last) { applyBelow(parent, first, last); });
}

void ExpandedStateBinding::store(const QModelIndex& index, bool expanded) {
    // Ignores the signals applyBelow itself causes, and does nothing once the manager is gone.
    if (m_applying || !m_manager) {
        return;
    }
    const QString id = idOf(index);
    // Only a value that differs from the stored one is written.
    if (m_manager->value(id) != expanded) {
        m_manager->setValue(id, expanded);
    }
}

void ExpandedStateBinding::applyBelow(const QModelIndex& parent, int first, int last) {
    if (!m_view || !m_manager || !m_view->model()) {
        return;
    }
    // setExpanded emits expanded or collapsed, which reach store while the flag is set and are
    // dropped.
    m_applying = true;
    forEachGroup(*m_view->model(), parent, first, last, [&](const QModelIndex& index) {
        m_view->setExpanded(index, m_manager->value(idOf(index)));
    });
    m_applying = false;
}

void ExpandedStateBinding::apply() {
    followModel();
    if (m_model) {
        // An empty model gives last = -1, so no row is visited.
        applyBelow(QModelIndex(), 0, m_model->rowCount() - 1);
    }
}

void ExpandedStateBinding::setAllGroups(bool expanded) {
    followModel();
    if (!m_model || !m_manager) {
        return;
    }
    // All ids are gathered before any value is set, so the walk over the model ends before the
    // manager changes. The view itself is changed only through the manager, whose statesChanged is
    // connected to apply.
    QStringList ids;
    forEachGroup(*m_model, QModelIndex(), 0, m_model->rowCount() - 1,
                 [&](const QModelIndex& index) { ids << idOf(index); });
    for (const QString& id : ids) {
        m_manager->setValue(id, expanded);
    }
}

} // namespace Arborlin
