/*
 * Shows a table's row count, or how many of its rows are selected, in a centred label inside a
 * bottom bar. follow connects the table's selection and row signals to one update that reads the
 * current counts. setCounts stores those counts and rewrites the label, which stays empty until
 * setRowCountKnown(true).
 */
#include "app/views/tables/TableFooter.h"

#include "app/data/formatting/Inflection.h"
#include "app/data/formatting/NumberFormat.h"
#include "app/views/tables/RecordTableView.h"

#include <QLabel>
#include <QPointer>

namespace Tessery {

TableFooter::TableFooter(QString countPhrase, QWidget* parent)
    : BottomBar(new QLabel, parent)
    , m_countPhrase(std::move(countPhrase))
    , m_label(static_cast<QLabel*>(content())) {
    setObjectName(QStringLiteral("tableFooter"));
    m_label->setObjectName(QStringLiteral("footerText"));
    m_label->setAlignment(Qt::AlignCenter);
    // Starts with zero counts while the row count is unknown, so the label is empty.
    setCounts(0, 0);
}

void TableFooter::setCounts(qsizetype selected, qsizetype rows) {
    m_selected = selected;
    m_rows = rows;
    m_label->setText(m_rowCountKnown ? footerText(m_countPhrase, selected, rows) : QString());
}

void TableFooter::setRowCountKnown(bool known) {
    m_rowCountKnown = known;
    // Reapplies the stored counts so the label appears or clears at once.
    setCounts(m_selected, m_rows);
}

void TableFooter::follow(const RecordTableView& table) {
    // The model may outlive the table.
    const auto update = [this, followed = QPointer<const RecordTableView>(&table)] {
        if (followed && followed->model()) {
            setCounts(static_cast<qsizetype>(followed->selectedRowNumbers().size()),
                      followed->model()->rowCount());
        }
    };
    connect(table.selectionModel(), &QItemSelectionModel::selectionChanged, this, update);
    connect(table.model(), &QAbstractItemModel::rowsInserted, this, update);
    connect(table.model(), &QAbstractItemModel::rowsRemoved, this, update);
    connect(table.model(), &QAbstractItemModel::modelReset, this, update);
    // A delivery of many scattered rows comes as one layout change.
    connect(table.model(), &QAbstractItemModel::layoutChanged, this, update);
    // Counts once immediately, so the footer is current before any signal arrives.
    update();
}

QString TableFooter::text() const {
    return m_label->text();
}

QString TableFooter::footerText(const QString& countPhrase, qsizetype selected, qsizetype rows) {
    // With no selection, inflect fills the phrase with the row count. Otherwise the text reads
    // e.g. "2 of 12 selected", with both counts passed through formatCount.
    if (selected == 0) {
        return inflect(countPhrase, rows);
    }
    return QStringLiteral("%1 of %2 selected").arg(formatCount(selected), formatCount(rows));
}

} // namespace Tessery
