#pragma once

#include "ui_kit/arborlin/NodeStateManager.h"

#include <QObject>
#include <QPointer>

class QTreeView;

namespace Arborlin {

// Keeps a tree view's expanded groups and a state manager in step: groups open as
// the manager says (unknown paths open), and opening or closing a group sets its
// path. The view's model must be a NestedDisclosureGroupModel. Owned by the view.
class ExpandedStateBinding : public QObject {
    Q_OBJECT

public:
    ExpandedStateBinding(QTreeView* view, NodeStateManager* manager);

    // Applies the manager's states to every group of the view.
    void apply();

private:
    void store(const QModelIndex& index, bool expanded);

    QPointer<QTreeView> m_view;
    QPointer<NodeStateManager> m_manager;
    bool m_applying = false;
};

} // namespace Arborlin
