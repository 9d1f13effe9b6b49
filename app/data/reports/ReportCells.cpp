/*
 * Formats report cell numbers for a given locale: plain integers with no grouping, and byte counts
 * through the shared byte-count formatter.
 */
#include "app/data/reports/ReportCells.h"

#include "app/data/formatting/ByteCountFormat.h"

namespace Tessery {

QString integerCell(std::int64_t value, const QLocale& locale) {
    // A copy, so the caller's locale keeps its own number options.
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(static_cast<qlonglong>(value));
}

QString sizeCell(std::int64_t byteCount, const QLocale& locale) {
    return formatByteCount(byteCount, locale);
}

} // namespace Tessery
