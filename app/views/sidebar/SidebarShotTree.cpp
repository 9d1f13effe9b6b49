/*
 * Shows the document's shots as a tree and keeps it in step with two live queries: each delivery
 * of the shot list or of the document settings calls rebuild, which builds the tree and its row
 * diff on a background queue and posts the result back for the model to apply. Selection and the
 * window's navigation follow each other: a user selection sets the navigation, and a navigation
 * change or an applied tree reselects the shown shot, with m_showingNavigation breaking the loop.
 * Drags carry a shot id, and a drop stores the target row's set list.
 */
#include "app/views/sidebar/SidebarShotTree.h"

#include "app/data/queries/ShownText.h"
#include "app/data/sidebar/DBSidebarManager.h"
#include "app/document/SessionStatus.h"
#include "app/views/menus/ShotContextMenu.h"
#include "app/views/sidebar/ShotDragData.h"
#include "app/views/sidebar/SidebarNode.h"
#include "app/views/sidebar/SidebarRowDelegate.h"
#include "app/views/sidebar/SidebarTreeModel.h"
#include "app/views/tables/LongListMemory.h"
#include "platform/concurrency/FreedMemory.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Logger.h"
#include "ui_kit/arborlin/ExpandedStateBinding.h"
#include "ui_kit/arborlin/NestedDisclosureGroupModel.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>

namespace Tessery {

namespace {

// The user default that turns file-count badges on or off; when unset, badges show.
const QString badgesKey = QStringLiteral("showFileCountBadges");

const Platform::Logger& dropLogger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("SidebarDropTarget"));
    return instance;
}

bool isGroup(const QModelIndex& index) {
    return index.data(Arborlin::NestedDisclosureGroupModel::IsGroupRole).toBool();
}

} // namespace

SidebarShotTree::SidebarShotTree(const ViewContext& context, QWidget* parent)
    : QTreeView(parent)
    , m_context(context)
    , m_model(new SidebarTreeModel(this))
    , m_delegate(new SidebarRowDelegate(this))
    , m_shots(context.queries())
    , m_settings(context.queries()) {
    setObjectName(QStringLiteral("sidebarShotTree"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    // The built-in indicator is off because the delegate paints the drop target itself.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setFrameShape(QFrame::NoFrame);
    setIndentation(14);
    setIconSize(QSize(16, 16));
    setMouseTracking(true);

    const DocumentEdits edits = context.edits();
    // The manager reads and writes group expansion states through the document's edits; each
    // callback hands on either the edit's error or its rows.
    m_states = new DBSidebarManager(
        DBSidebarManager::Store{
            [edits](std::function<void(DBSidebarManager::Store::Rows)> rows) {
                edits.sidebarGroupStates(
                    [rows = std::move(rows)](EditResult<std::vector<Keelstone::SidebarGroupState>> states) {
                        if (states.failed()) {
                            rows(states.outcome.error);
                        } else {
                            rows(std::move(*states.value));
                        }
                    });
            },
            [edits](bool expanded, const QString& path, DBSidebarManager::Store::Done done) {
                edits.saveSidebarGroupState(
                    expanded, path,
                    [done = std::move(done)](const EditOutcome& outcome) { done(outcome.error); });
            }},
        this);
    m_binding = new Arborlin::ExpandedStateBinding(this, m_states);

    Platform::UserDefaults& defaults =
        context.defaults ? *context.defaults : Platform::UserDefaults::standard();
    const auto readBadges = [&defaults] {
        const QVariant value = defaults.value(badgesKey);
        // A missing value counts as true.
        return value.isValid() ? value.toBool() : true;
    };
    m_delegate->setShowBadges(readBadges());
    defaults.observe(badgesKey, this, [this, readBadges] {
        m_delegate->setShowBadges(readBadges());
        // The flag alone does not redraw anything, so the viewport is repainted.
        viewport()->update();
    });

    m_shots.onChange = [this](const ShotQuery::Value&) {
        // m_deliveries counts shot deliveries only, not settings ones.
        ++m_deliveries;
        rebuild();
    };
    // A settings delivery can change the nesting mode, which reshapes the whole tree.
    m_settings.onChange = [this](const Keelstone::DocumentSettings&) { rebuild(); };
    m_settings.setQuery(DocumentSettingsQuery{context.edits().status()->baseURL()});
    m_shots.setQuery(ShotQuery{});
    connect(context.edits().status(), &SessionStatus::navigationChanged, this,
            &SidebarShotTree::showNavigation);
    // After every pass of a delivery: the shown shot's row may have just arrived.
    connect(m_model, &SidebarTreeModel::applied, this, &SidebarShotTree::showNavigation);
    // Retried after every applied pass, since the model may have stopped being pending.
    connect(m_model, &SidebarTreeModel::applied, this, &SidebarShotTree::returnFreedMemoryOnceApplied);
}

SidebarShotTree::~SidebarShotTree() = default;

Keelstone::NestingMode SidebarShotTree::nestingMode() const {
    return m_settings.value().sidebarNestingMode;
}

void SidebarShotTree::rebuild() {
    // m_latestTree is a counter shared with the queued tasks; each rebuild takes the next number,
    // and a build or result carrying an older number stops.
    const quint64 request = ++*m_latestTree;
    // The shots built before go on the builder's thread too, once the observer has
    // replaced them: a long list takes a while to free.
    std::shared_ptr<const ShotQuery::Value> previous = std::exchange(m_builtShots, m_shots.sharedValue());
    // The task captures the shots, the mode and the counter by value, so it never reads the
    // observers off the main thread; the title keys and the last-built tree are touched only
    // inside builder tasks.
    m_builder.async([this, request, latest = m_latestTree, shots = m_builtShots, mode = nestingMode()] {
        const Platform::ThreadRoleScope role(m_builderThread);
        if (*latest != request) {
            return; // a newer delivery follows
        }
        auto roots = std::make_shared<const std::vector<SidebarNode>>(
            buildSidebarTree(std::span(shots->constData(), std::size_t(shots->size())), mode, m_titleKeys));
        // Compared here with the tree built before, so that a changed count costs the
        // main thread its row alone, not a walk of every row.
        SidebarTreeEdit edit;
        edit.version = request;
        if (m_lastBuilt) {
            edit.from = m_lastBuiltVersion;
            // changed is nullopt when a row came, went or moved; from records the version the diff
            // was made against. The first build leaves both at their defaults.
            edit.changed = changedSidebarNodes(*m_lastBuilt, *roots);
        }
        m_lastBuilt = roots;
        m_lastBuiltVersion = request;
        // A long list that gained or lost shots (an import, a deletion) was read whole:
        // what that freed on the readers' threads and on this one goes back to the system
        // once the tree is shown. A changed count alone (a live file) frees little.
        const auto shotCount = std::size_t(shots->size());
        // Both must hold: at least longListRows shots, and a shot count different from the
        // previous build's.
        const bool burst = shotCount >= std::size_t(longListRows) && shotCount != m_lastBuiltShots;
        m_lastBuiltShots = shotCount;
        // The queue is joined before this object goes, so `this` is still there to post to.
        QMetaObject::invokeMethod(
            this,
            [this, request, roots, burst, edit = std::move(edit)]() mutable {
                // A result overtaken by a newer rebuild is dropped on the main thread as well.
                if (*m_latestTree != request) {
                    return;
                }
                // Ored in, so a later quiet delivery does not cancel a return still waiting on the
                // model.
                m_returnFreedMemory = m_returnFreedMemory || burst;
                {
                    // A row that goes away moves the view's current row to its neighbour;
                    // that is the delivery's doing, not the user's, so the navigation does
                    // not follow.
                    const QScopedValueRollback applying(m_showingNavigation, true);
                    m_model->apply(roots, edit);
                }
                // The tree goes on the builder's thread once the model has let go of it.
                m_builder.async([done = std::move(roots)] {});
                // Runs now in case the model finished applying at once; otherwise the applied
                // signal tries again.
                returnFreedMemoryOnceApplied();
            },
            Qt::QueuedConnection);
    });
    // When the observer's value is the same shared pointer as before, there is nothing to release.
    if (previous != m_builtShots) {
        m_builder.async([done = std::move(previous)] {});
    }
}

void SidebarShotTree::returnFreedMemoryOnceApplied() {
    // Does nothing unless a burst was seen, and waits while the model still has passes to apply.
    if (!m_returnFreedMemory || m_model->isPending()) {
        return;
    }
    m_returnFreedMemory = false;
    // After the trees the builder lets go of before it.
    m_builder.async([] { Platform::returnFreedMemory(); });
}

void SidebarShotTree::showNavigation() {
    const ContentViewSelection navigation = m_context.edits().status()->navigation();
    // Any navigation other than a shot, or a shot with no row in the tree, clears the selection.
    const QModelIndex target = navigation.kind == ContentViewSelection::Kind::shot
                                   ? m_model->indexOfShot(navigation.shotID)
                                   : QModelIndex();
    // An already selected target needs no change and emits no selection signal.
    if (target.isValid() && selectionModel()->isSelected(target)) {
        return;
    }
    // Set around the change so selectionChanged does not send it back as a new navigation.
    m_showingNavigation = true;
    if (target.isValid()) {
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    } else {
        selectionModel()->clearSelection();
    }
    m_showingNavigation = false;
}

void SidebarShotTree::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    // Also ignored while the model applies a tree, and when the change only deselected rows.
    if (m_showingNavigation || m_model->isApplying() || selected.indexes().isEmpty()) {
        return;
    }
    const QModelIndex index = selected.indexes().constFirst();
    const QVariant id = index.data(SidebarTreeModel::ShotIDRole);
    // Group rows have no ShotIDRole value, so selecting one leaves the navigation as it is.
    if (id.isValid()) {
        m_context.edits().window().setNavigation(ContentViewSelection::shot(id.toLongLong()));
    }
}

QItemSelectionModel::SelectionFlags SidebarShotTree::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags flags = QTreeView::selectionCommand(index, event);
    // A click that would deselect does nothing instead, e.g. a Ctrl-click on the selected row
    // keeps it selected.
    return flags.testFlag(QItemSelectionModel::Deselect) ? QItemSelectionModel::NoUpdate : flags;
}

bool SidebarShotTree::acceptsDrop(const QMimeData& data, const QModelIndex& target) const {
    // Foreign drags and drops onto empty space are refused.
    if (!target.isValid() || !ShotDragData::carriesShot(data)) {
        return false;
    }
    // A set list the window holds only the start of would give the dropped shot that start.
    if (ShownText::mayBeCut(target.data(SidebarTreeModel::DropSetListRole).toString())) {
        return false;
    }
    // Shot rows take drops in every mode; group rows only in set-list mode, where a group stands
    // for a set list.
    return !isGroup(target) || nestingMode() == Keelstone::NestingMode::setList;
}

bool SidebarShotTree::dropShot(const QMimeData& data, const QModelIndex& target) {
    if (!acceptsDrop(data, target)) {
        return false;
    }
    const std::optional<std::int64_t> id = ShotDragData::shotID(data);
    if (!id) {
        // Carries the private type but the digits do not parse: the drop is taken and nothing
        // changes.
        return true;
    }
    const QVariant setList = target.data(SidebarTreeModel::DropSetListRole);
    dropLogger().notice("Dropped shot id %ld onto set list '%s'", qint64(*id), setList.toString());
    // A null DropSetListRole clears the shot's set list; otherwise the target's set list is
    // stored.
    m_context.edits().shotlist().updateSetList(*id, setList.isNull() ? std::nullopt
                                                                     : std::optional(setList.toString()));
    return true;
}

void SidebarShotTree::setDropTarget(const QModelIndex& index) {
    // dragMoveEvent calls this on every move, so the viewport repaints only when the target
    // changes.
    if (m_delegate->dropTarget() != index) {
        m_delegate->setDropTarget(index);
        viewport()->update();
    }
}

void SidebarShotTree::startDrag(Qt::DropActions) {
    const QModelIndex index = currentIndex();
    const QVariant id = index.data(SidebarTreeModel::ShotIDRole);
    // Only shot rows start a drag; a group row has no id.
    if (!id.isValid()) {
        return;
    }
    auto* drag = new QDrag(this);
    // QDrag takes ownership of its mime data, hence the release.
    drag->setMimeData(ShotDragData::make(id.toLongLong()).release());
    drag->setPixmap(index.data(Qt::DecorationRole).value<QIcon>().pixmap(iconSize()));
    // exec blocks until the drag ends; the highlight is cleared afterwards wherever the drop
    // landed.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    setDropTarget({});
}

void SidebarShotTree::dragEnterEvent(QDragEnterEvent* event) {
    // Accepted on entry by type alone; whether a row takes the drop is decided on each move.
    if (event->mimeData() && ShotDragData::carriesShot(*event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void SidebarShotTree::dragMoveEvent(QDragMoveEvent* event) {
    const QModelIndex target = indexAt(event->position().toPoint());
    // A refused row clears the highlight and ignores the event, so no drop is offered there.
    if (event->mimeData() && acceptsDrop(*event->mimeData(), target)) {
        setDropTarget(target);
        event->acceptProposedAction();
    } else {
        setDropTarget({});
        event->ignore();
    }
}

void SidebarShotTree::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropTarget({});
    event->accept();
}

void SidebarShotTree::dropEvent(QDropEvent* event) {
    // Cleared first, so the highlight goes whether or not the drop succeeds.
    setDropTarget({});
    const QModelIndex target = indexAt(event->position().toPoint());
    if (event->mimeData() && dropShot(*event->mimeData(), target)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

std::unique_ptr<QMenu> SidebarShotTree::contextMenu(const QModelIndex& index) {
    // Empty space gets no menu, nor does a shot row whose node has no shot data.
    if (!index.isValid()) {
        return nullptr;
    }
    if (isGroup(index)) {
        // Every group row gets the same menu, acting on all groups rather than the clicked one.
        auto menu = std::make_unique<QMenu>(this);
        menu->setObjectName(QStringLiteral("sidebarGroupMenu"));
        QAction* expand = menu->addAction(tr("Expand All"));
        expand->setObjectName(QStringLiteral("expandAll"));
        connect(expand, &QAction::triggered, this, &SidebarShotTree::expandAllGroups);
        QAction* collapse = menu->addAction(tr("Collapse All"));
        collapse->setObjectName(QStringLiteral("collapseAll"));
        connect(collapse, &QAction::triggered, this, &SidebarShotTree::collapseAllGroups);
        return menu;
    }
    const SidebarNode* node = m_model->node(index);
    if (!node || !node->shot) {
        return nullptr;
    }
    // The menu is parented to the tree but held by the unique_ptr, which deletes it once the
    // caller is done.
    return std::make_unique<ShotContextMenu>(node->shot->shot, m_context, this);
}

void SidebarShotTree::contextMenuEvent(QContextMenuEvent* event) {
    if (const std::unique_ptr<QMenu> menu = contextMenu(indexAt(event->pos()))) {
        // exec blocks until the menu closes, so the menu lives just for this scope.
        menu->exec(event->globalPos());
    }
}

void SidebarShotTree::expandAllGroups() {
    // Every group is set through the expanded-state binding, which works against the manager
    // holding the stored states.
    m_binding->setAllGroups(true);
}

void SidebarShotTree::collapseAllGroups() {
    m_binding->setAllGroups(false);
}

} // namespace Tessery
