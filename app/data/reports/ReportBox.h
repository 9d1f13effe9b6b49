#pragma once

#include "app/data/formatting/ContentType.h"
#include "app/data/reports/Report.h"

#include <QByteArray>
#include <QChar>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace Tessery {

// A report of either kind as one exportable value. Immutable, so copies may travel
// between threads and the exports may run off the main thread.
class ReportBox {
public:
    // One way to save the report: its content type and the conversion to bytes.
    struct Export {
        ContentType contentType;
        std::function<QByteArray()> convert;
    };

    explicit ReportBox(std::shared_ptr<const Report> report)
        : m_report(std::move(report)) {}

    const Report& report() const { return *m_report; }

    // The header, each item's row and the totals row when there is one.
    std::vector<QStringList> allRows() const;

    // Comma- or tab-separated text (quoted where a cell needs it).
    QByteArray delimitedText(QChar separator) const;
    QByteArray markdownTable() const;
    // The column widths of the Markdown table, in user-perceived characters.
    std::vector<qsizetype> columnWidths() const;

    // Comma-separated, tab-separated and Markdown text, in this order.
    std::vector<Export> transferRepresentation() const;

private:
    std::shared_ptr<const Report> m_report;
};

} // namespace Tessery
