#pragma once

#include <QTableView>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace Tessery {

// The table of the document window's detail views: whole rows are selected, the rows'
// record ids (TableRole::recordID) stand for them, Escape empties a non-empty selection
// (an empty one lets the key pass on to the window), and the copy command puts the
// copy text of the selected rows, in table order, on the clipboard.
class RecordTableView : public QTableView {
    Q_OBJECT

public:
    explicit RecordTableView(QWidget* parent = nullptr);

    // The text of one row for copy; unset: the table does not copy.
    void setCopyText(std::function<QString(int row)> copyText) { m_copyText = std::move(copyText); }

    // The selected rows in table order, and their record ids.
    std::vector<int> selectedRowNumbers() const;
    std::set<std::int64_t> selectedIDs() const;
    // The ids a context menu at `position` (viewport coordinates) acts on: the selection
    // when it opens on a selected row, else that row, none on empty space.
    std::set<std::int64_t> menuIDs(const QPoint& position) const;
    // The copy text of the selected rows, one per line, in table order.
    QString copyText() const;
    void copy() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<QString(int)> m_copyText;
};

} // namespace Tessery
