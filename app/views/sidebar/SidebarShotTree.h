#pragma once

#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/views/ViewContext.h"
#include "app/views/sidebar/SidebarNode.h"
#include "platform/concurrency/SerialQueue.h"
#include "platform/concurrency/ThreadRole.h"

#include <QTreeView>
#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>

class QMimeData;

namespace Arborlin {
class ExpandedStateBinding;
}

namespace Tessery {

class DBSidebarManager;
class ShotContextMenu;
class SidebarRowDelegate;
class SidebarTreeModel;

// The shots of the document window's sidebar, grouped by the document's nesting mode:
// ungrouped, by set list (nested groups from "A/B" paths) or by status. It follows the
// shot and settings queries row by row, so groups keep their expansion (kept in the
// document's sidebar store) and the selected shot stays selected across every delivery.
// Selecting a shot row shows it (the worker's navigation); a shot row drags its id and
// dropping it onto a set-list group or another shot row moves it into that set list.
// The tree of a delivery is built and ordered on a thread of its own (at tens of
// thousands of shots that takes longer than a frame); only its application to the model
// runs on the main thread.
class SidebarShotTree : public QTreeView {
    Q_OBJECT

public:
    explicit SidebarShotTree(const ViewContext& context, QWidget* parent = nullptr);
    ~SidebarShotTree() override;

    SidebarTreeModel* treeModel() const { return m_model; }
    SidebarRowDelegate* rowDelegate() const { return m_delegate; }
    Keelstone::NestingMode nestingMode() const;
    // How many shot deliveries have been applied (tests wait on it).
    int deliveries() const { return m_deliveries; }

    // Whether `data` dropped on the row `target` would move a shot: only drags of this
    // application's shot rows; a group only in set-list grouping; any shot row.
    bool acceptsDrop(const QMimeData& data, const QModelIndex& target) const;
    // Moves the dragged shot into the target row's set list; false when refused.
    bool dropShot(const QMimeData& data, const QModelIndex& target);

    // The context menu of a row: the shot menu for a shot row, "Expand All" and
    // "Collapse All" for a group row.
    std::unique_ptr<QMenu> contextMenu(const QModelIndex& index);

    void expandAllGroups();
    void collapseAllGroups();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    // The shown shot's row stays selected: Ctrl+click on it deselects nothing.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void rebuild();
    void showNavigation();
    // Once a delivery of a long list is shown, the heap's free pages go back to the
    // system: its reading, its tree's building and the lists it replaced leave them in
    // the arenas of the threads that made them.
    void returnFreedMemoryOnceApplied();
    void setDropTarget(const QModelIndex& index);

    ViewContext m_context;
    SidebarTreeModel* m_model;
    SidebarRowDelegate* m_delegate;
    DBSidebarManager* m_states = nullptr;
    Arborlin::ExpandedStateBinding* m_binding = nullptr;
    QueryObserver<ShotQuery> m_shots;
    QueryObserver<DocumentSettingsQuery> m_settings;
    int m_deliveries = 0;
    bool m_showingNavigation = false;
    bool m_returnFreedMemory = false;
    // The latest tree asked for, counted on main; the builder's queue drops older ones
    // still being built.
    std::shared_ptr<std::atomic<quint64>> m_latestTree = std::make_shared<std::atomic<quint64>>(0);
    // The shots of the latest tree asked for.
    std::shared_ptr<const ShotQuery::Value> m_builtShots;
    // The role of m_builder's thread: the fields below are touched there only, and
    // declared before it, so they outlive that thread.
    const Platform::ThreadRole m_builderThread{"sidebar tree builder"};
    SidebarTitleKeys m_titleKeys GUARDED_BY(m_builderThread);
    // The tree built last and its number (the request it answered).
    std::shared_ptr<const std::vector<SidebarNode>> m_lastBuilt GUARDED_BY(m_builderThread);
    quint64 m_lastBuiltVersion GUARDED_BY(m_builderThread) = 0;
    // How many shots the tree built last held.
    std::size_t m_lastBuiltShots GUARDED_BY(m_builderThread) = 0;
    Platform::SerialQueue m_builder{QStringLiteral("SidebarTree")};
};

} // namespace Tessery
