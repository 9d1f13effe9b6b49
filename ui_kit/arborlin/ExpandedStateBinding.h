#pragma once

#include "ui_kit/arborlin/NodeStateManager.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QAbstractItemModel;
class QModelIndex;
class QTreeView;

namespace Arborlin {

// Keeps a tree view's expanded groups and a state manager in step: groups open as
// the manager says (unknown paths open), and opening or closing a group sets its
// path. Groups are the rows whose NestedDisclosureGroupModel::IsGroupRole is true,
// named by their IdRole, so any model giving those roles serves. Groups a model
// inserts or resets take their stored state; groups it keeps keep theirs. Owned by
// the view.
class ExpandedStateBinding : public QObject {
    Q_OBJECT

public:
    ExpandedStateBinding(QTreeView* view, NodeStateManager* manager);

    // Applies the manager's states to every group of the view. Call it after giving
    // the view another model: the binding then follows that one.
    void apply();

    // Opens or closes every group of the view's model, storing each like a group the
    // user opened or closed.
    void setAllGroups(bool expanded);

private:
    void followModel();
    void applyBelow(const QModelIndex& parent, int first, int last);
    void store(const QModelIndex& index, bool expanded);

    QPointer<QTreeView> m_view;
    QPointer<NodeStateManager> m_manager;
    QPointer<QAbstractItemModel> m_model;
    QMetaObject::Connection m_resetConnection;
    QMetaObject::Connection m_insertConnection;
    bool m_applying = false;
};

} // namespace Arborlin
