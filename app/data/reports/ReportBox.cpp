/*
 * Turns a shared report into one list of rows (header, item rows, then totals when present) and
 * feeds that list to the delimited-text and Markdown writers. Every export call rebuilds the rows
 * from the report, so the box keeps no state between calls.
 */
#include "app/data/reports/ReportBox.h"

#include "app/data/reports/DelimitedText.h"
#include "app/data/reports/MarkdownTable.h"

namespace Tessery {

std::vector<QStringList> ReportBox::allRows() const {
    std::vector<QStringList> rows;
    rows.push_back(m_report->titles());
    for (QStringList& row : m_report->itemRows()) {
        rows.push_back(std::move(row));
    }
    if (auto totals = m_report->totals()) {
        rows.push_back(std::move(*totals));
    }
    return rows;
}

QByteArray ReportBox::delimitedText(QChar separator) const {
    return Tessery::delimitedText(allRows(), separator);
}

QByteArray ReportBox::markdownTable() const {
    return Tessery::markdownTable(allRows());
}

std::vector<qsizetype> ReportBox::columnWidths() const {
    return markdownColumnWidths(allRows());
}

std::vector<ReportBox::Export> ReportBox::transferRepresentation() const {
    // Each lambda captures its own copy of the box; the shared pointer keeps the report alive for
    // as long as any conversion exists, even after this box is gone.
    const ReportBox box = *this;
    return {
        {ContentType::commaSeparatedText(), [box] { return box.delimitedText(u','); }},
        {ContentType::tabSeparatedText(), [box] { return box.delimitedText(u'\t'); }},
        {ContentType::markdown(), [box] { return box.markdownTable(); }},
    };
}

} // namespace Tessery
