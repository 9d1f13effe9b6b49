/*
 * A row-selecting, read-only table of records that keeps the same rows on screen when its model
 * inserts, removes, moves or re-lays out rows. It does this by holding the visible rows before
 * each change and scrolling back to them afterwards. Rows map to record IDs through
 * TableRole::recordID in column 0, and those IDs feed the optional context-menu factory. The
 * optional per-row text callback builds clipboard copies, and the editor opened through edit is
 * tracked so that commitOpenEditor can commit it.
 */
#include "app/views/tables/RecordTableView.h"

#include "app/views/cells/TableRoles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <utility>

namespace Tessery {

RecordTableView::RecordTableView(QWidget* parent)
    : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QWidget::customContextMenuRequested, this, &RecordTableView::showContextMenu);
}

// Drops the old model's hold/restore connections and any held rows, so signals from a replaced
// model never scroll this view.
void RecordTableView::setModel(QAbstractItemModel* model) {
    for (const QMetaObject::Connection& connection : m_modelConnections) {
        disconnect(connection);
    }
    m_modelConnections.clear();
    m_held.clear();
    QTableView::setModel(model);
    if (model == nullptr) {
        return;
    }
    // After the view's own slots, which lay the rows out anew.
    const auto hold = [this] { holdVisibleRows(); };
    const auto restore = [this] { restoreVisibleRows(); };
    m_modelConnections = {
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, hold),
        connect(model, &QAbstractItemModel::layoutChanged, this, restore),
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, hold),
        connect(model, &QAbstractItemModel::rowsRemoved, this, restore),
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, hold),
        connect(model, &QAbstractItemModel::rowsInserted, this, restore),
        connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, hold),
        connect(model, &QAbstractItemModel::rowsMoved, this, restore),
    };
}

// For each row from the top of the viewport to its bottom, stores a persistent index, the row
// number and the pixel top.
void RecordTableView::holdVisibleRows() {
    m_held.clear();
    // At the top the table goes on showing its first rows, new ones included.
    if (model() == nullptr || verticalScrollBar()->value() == 0) {
        return;
    }
    const int first = rowAt(0);
    if (first < 0) {
        return;
    }
    const int below = rowAt(viewport()->height() - 1);
    // rowAt gives -1 when the viewport extends past the last row, so the last model row ends the
    // range.
    const int last = below < 0 ? model()->rowCount() - 1 : below;
    for (int row = first; row <= last; ++row) {
        m_held.push_back({QPersistentModelIndex(model()->index(row, 0)), row, rowViewportPosition(row)});
    }
}

void RecordTableView::restoreVisibleRows() {
    // Taking the list empties m_held, so a restore without a matching hold does nothing.
    const std::vector<HeldRow> held = std::exchange(m_held, {});
    // The highest row still there takes the place of the highest row that was on screen:
    // itself, or one that went, whose place the rows below it take.
    const auto kept =
        std::find_if(held.begin(), held.end(), [](const HeldRow& row) { return row.index.isValid(); });
    // If no held row survives, or the first survivor now sits at the first held row's number,
    // nothing above the screen changed and the scroll stays.
    if (kept == held.end() || kept->index.row() == held.front().row) {
        return;
    }
    // The scroll bar's range follows the new rows only once they are laid out.
    executeDelayedItemsLayout();
    QScrollBar* bar = verticalScrollBar();
    if (verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
        // Example: rows 100 to 120 are held and five rows are inserted above, so the kept index is
        // now row 105. Per item the bar moves by 105 minus 100, which is 5. Per pixel it moves by
        // that row's new viewport top minus its old one.
        bar->setValue(bar->value() + rowViewportPosition(kept->index.row()) - held.front().top);
    } else {
        bar->setValue(bar->value() + kept->index.row() - held.front().row);
    }
}

// Remembers the index only when an editor actually opened, so commitOpenEditor knows which one to
// close.
bool RecordTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool opened = QTableView::edit(index, trigger, event);
    if (opened && state() == EditingState) {
        m_edited = index;
    }
    return opened;
}

// Returns true only if an editor widget still existed and was committed and closed. The remembered
// index is cleared in every case where one was set.
bool RecordTableView::commitOpenEditor() {
    if (!m_edited.isValid()) {
        return false;
    }
    QWidget* editor = indexWidget(m_edited);
    m_edited = QPersistentModelIndex();
    if (editor == nullptr) {
        return false;
    }
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

// Sorted ascending so that copied lines follow table order.
std::vector<int> RecordTableView::selectedRowNumbers() const {
    std::vector<int> rows;
    if (!selectionModel()) {
        return rows;
    }
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The set merges duplicate IDs and orders them.
std::set<std::int64_t> RecordTableView::selectedIDs() const {
    std::set<std::int64_t> ids;
    for (const int row : selectedRowNumbers()) {
        ids.insert(recordID(row));
    }
    return ids;
}

// A right click on a selected row acts on the whole selection, and on an unselected row it acts on
// that row alone. Empty space yields an empty set.
std::set<std::int64_t> RecordTableView::menuIDs(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) {
        return {};
    }
    if (selectionModel() && selectionModel()->isRowSelected(index.row(), {})) {
        return selectedIDs();
    }
    return {recordID(index.row())};
}

// Expects a model and a valid row.
std::int64_t RecordTableView::recordID(int row) const {
    return model()->index(row, 0).data(TableRole::recordID).toLongLong();
}

void RecordTableView::showContextMenu(const QPoint& position) {
    if (!m_menuFactory) {
        return;
    }
    const QModelIndex clicked = indexAt(position);
    const std::optional<std::int64_t> clickedID =
        clicked.isValid() ? std::optional<std::int64_t>(recordID(clicked.row())) : std::nullopt;
    // A factory that returns null shows nothing. Each shown menu deletes itself when closed.
    if (QMenu* menu = m_menuFactory(menuIDs(position), clickedID)) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(viewport()->mapToGlobal(position));
    }
}

QString RecordTableView::copyText() const {
    QStringList lines;
    if (m_copyText) {
        for (const int row : selectedRowNumbers()) {
            lines << m_copyText(row);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// Skipped when nothing is selected, so the clipboard is not overwritten with empty text.
void RecordTableView::copy() const {
    if (m_copyText && !selectedRowNumbers().empty()) {
        QGuiApplication::clipboard()->setText(copyText());
    }
}

void RecordTableView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (selectionModel() && selectionModel()->hasSelection()) {
            clearSelection();
            event->accept();
        } else {
            // Ignoring the event passes Escape to the parent widget when there is no selection to
            // clear.
            event->ignore();
        }
        return;
    }
    // Without a text callback the base class handles the copy shortcut.
    if (event->matches(QKeySequence::Copy) && m_copyText) {
        copy();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace Tessery
