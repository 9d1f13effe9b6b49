#pragma once

#include <QPersistentModelIndex>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class QMenu;

namespace Tessery {

// The table of the document window's detail views: whole rows are selected, the rows'
// record ids (TableRole::recordID) stand for them, Escape empties a non-empty selection
// (an empty one lets the key pass on to the window), and the copy command puts the
// copy text of the selected rows, in table order, on the clipboard.
class RecordTableView : public QTableView {
    Q_OBJECT

public:
    explicit RecordTableView(QWidget* parent = nullptr);

    // Builds the context menu of a right click: `ids` as menuIDs() gives them, `clickedID`
    // the record of the row under the mouse (none on empty space). A menu it returns pops
    // up there and is deleted when it closes; null: no menu.
    using MenuFactory =
        std::function<QMenu*(const std::set<std::int64_t>& ids, std::optional<std::int64_t> clickedID)>;

    // The text of one row for copy; unset: the table does not copy.
    void setCopyText(std::function<QString(int row)> copyText) { m_copyText = std::move(copyText); }
    void setMenuFactory(MenuFactory factory) { m_menuFactory = std::move(factory); }

    // The selected rows in table order, and their record ids.
    std::vector<int> selectedRowNumbers() const;
    std::set<std::int64_t> selectedIDs() const;
    // The ids a context menu at `position` (viewport coordinates) acts on: the selection
    // when it opens on a selected row, else that row, none on empty space.
    std::set<std::int64_t> menuIDs(const QPoint& position) const;
    // The copy text of the selected rows, one per line, in table order.
    QString copyText() const;
    // Puts copyText() on the clipboard; Edit › Copy reaches it by name on the focused widget.
    Q_INVOKABLE void copy() const;

    // Stores the text of an open cell editor, as leaving the cell would, and closes it;
    // nothing when no cell is being edited. The store happens now, on the caller's turn.
    // Whether an editor was open.
    bool commitOpenEditor();
    using QTableView::edit;

    // Also keeps the rows the user sees where they are while rows above them come, go or
    // move (a delivery applied as row changes or as one layout change), unless the table
    // shows its first rows, where new rows above show.
    void setModel(QAbstractItemModel* model) override;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::int64_t recordID(int row) const;
    void showContextMenu(const QPoint& position);
    void holdVisibleRows();
    void restoreVisibleRows();

    // A row on screen as the model is about to change: its index, its row then and how
    // far below the viewport's top it was.
    struct HeldRow {
        QPersistentModelIndex index;
        int row;
        int top;
    };

    std::function<QString(int)> m_copyText;
    MenuFactory m_menuFactory;
    // The cell whose editor was opened last.
    QPersistentModelIndex m_edited;
    // The rows on screen while the model changes, the highest first.
    std::vector<HeldRow> m_held;
    std::vector<QMetaObject::Connection> m_modelConnections;
};

} // namespace Tessery
