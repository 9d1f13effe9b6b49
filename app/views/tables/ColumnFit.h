#pragma once

#include <QObject>

class QTableView;
class QWidget;

namespace Tessery {

class ColumnCustomization;

// Fits a table's columns into its width, as the platform's tables do: when the shown
// columns are wider than the view, the resizable ones give up width (through the
// table's customisation, which keeps the user's widths), so the last column is not
// cut off while the columns can still shrink. It fits when the shown view changes
// width and when columns come; a column the user widens stays as wide until then.
class ColumnFit : public QObject {
    Q_OBJECT

public:
    ColumnFit(QTableView* table, ColumnCustomization* customization);

    // Fits now, when the table is shown.
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* m_table;
    // Kept apart from the table: the viewport's last events come while the table is
    // being destroyed, when it can no longer be asked for its viewport.
    QWidget* m_viewport;
    ColumnCustomization* m_customization;
};

} // namespace Tessery
