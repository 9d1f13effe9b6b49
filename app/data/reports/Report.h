#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace Tessery {

// A report read from a document: a header row, one row of cells per item in
// report order, and an optional totals row, all with as many cells as the header.
// It never changes once built.
class Report {
public:
    virtual ~Report() = default;

    virtual QStringList titles() const = 0;
    // The cells of each item, in report order.
    virtual std::vector<QStringList> itemRows() const = 0;
    virtual std::optional<QStringList> totals() const { return std::nullopt; }
    // The report's title (the default file name of an export) for a document of
    // that name; a document never saved has none.
    virtual QString title(const std::optional<QString>& documentName) const = 0;
};

} // namespace Tessery
