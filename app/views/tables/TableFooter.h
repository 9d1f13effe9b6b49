#pragma once

#include "app/views/status/BottomBar.h"

class QLabel;

namespace Tessery {

class RecordTableView;

// The bottom bar below a table, whose line counts the rows ("12 images") or, with a
// selection, "2 of 12 selected".
class TableFooter : public BottomBar {
    Q_OBJECT

public:
    // `countPhrase` holds "%lld" and a plural noun ("%lld images").
    explicit TableFooter(QString countPhrase, QWidget* parent = nullptr);

    void setCounts(qsizetype selected, qsizetype rows);
    // Whether the rows counted are all there are: before the table's first delivery, and
    // while only the first of its rows have come, the footer tells no count rather than
    // a wrong one. Unknown until its view says otherwise.
    void setRowCountKnown(bool known);
    // Counts `table`'s rows and selected rows from now on, as they change. The table
    // must have its model.
    void follow(const RecordTableView& table);
    QString text() const;

    static QString footerText(const QString& countPhrase, qsizetype selected, qsizetype rows);

private:
    QString m_countPhrase;
    QLabel* m_label;
    qsizetype m_selected = 0;
    qsizetype m_rows = 0;
    bool m_rowCountKnown = false;
};

} // namespace Tessery
